#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace Prefs {

// Ties a clean-up action, and a target that must stay alive meanwhile, to the lifetime of an
// owner object. A small tracker object becomes a child of the owner and holds the target
// strongly; when the tracker is destroyed (with its owner, or by invalidate()) it calls the
// handler once and then lets go of the target.
//
// Several associations on one owner are independent: each has its own tracker. Create, change
// and invalidate an association on the owner's thread; the handler runs on the thread that
// destroys the owner or calls invalidate().
class LifetimeAssociation
{
public:
    using Handler = std::function<void()>;

    // With a null owner nothing is tied: the target is not held and the handler never runs.
    LifetimeAssociation(std::shared_ptr<void> target, QObject *owner, Handler handler);
    // Invalidates the association first.
    ~LifetimeAssociation();
    Q_DISABLE_COPY_MOVE(LifetimeAssociation)

    // Replaces the handler the tracker will call; an empty handler makes its end silent. Does
    // nothing once the tracker is gone. To cancel a tie without running the clean-up, clear the
    // handler, then invalidate.
    void setHandler(Handler handler);

    // Detaches the tracker from its owner and destroys it, which calls the handler and releases
    // the target. Does nothing when the owner or the tracker is already gone.
    void invalidate();

private:
    QPointer<QObject> m_owner;
    QPointer<QObject> m_tracker;
};

} // namespace Prefs
