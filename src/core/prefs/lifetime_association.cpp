#include "core/prefs/lifetime_association.h"

#include <utility>

namespace Prefs {

namespace {

class LifetimeTracker : public QObject
{
public:
    LifetimeTracker(std::shared_ptr<void> target, LifetimeAssociation::Handler handler, QObject *owner)
        : QObject(owner), m_target(std::move(target)), m_handler(std::move(handler))
    { }

    ~LifetimeTracker() override
    {
        // From here on the tracker counts as gone: the handler, or the target's own clean-up,
        // may reach back into the association, which must then leave the tracker alone.
        m_ending = true;
        // The handler first: it may still need the target (say, an observation it invalidates).
        if (const LifetimeAssociation::Handler handler = std::exchange(m_handler, {}))
            handler();
        m_target.reset();
    }

    bool isEnding() const { return m_ending; }
    void setHandler(LifetimeAssociation::Handler handler) { m_handler = std::move(handler); }

private:
    bool m_ending = false;
    std::shared_ptr<void> m_target;
    LifetimeAssociation::Handler m_handler;
};

// The tracker while it is alive and not already being destroyed.
LifetimeTracker *liveTracker(const QPointer<QObject> &pointer)
{
    auto *tracker = static_cast<LifetimeTracker *>(pointer.data());
    return tracker && !tracker->isEnding() ? tracker : nullptr;
}

} // namespace

LifetimeAssociation::LifetimeAssociation(std::shared_ptr<void> target, QObject *owner, Handler handler) : m_owner(owner)
{
    if (owner)
        m_tracker = new LifetimeTracker(std::move(target), std::move(handler), owner);
}

LifetimeAssociation::~LifetimeAssociation()
{
    invalidate();
}

void LifetimeAssociation::setHandler(Handler handler)
{
    if (LifetimeTracker *tracker = liveTracker(m_tracker))
        tracker->setHandler(std::move(handler));
}

void LifetimeAssociation::invalidate()
{
    LifetimeTracker *tracker = liveTracker(m_tracker);
    QObject *owner = m_owner.data();
    if (!owner || !tracker || tracker->parent() != owner)
        return;
    // Forget both before the handler runs, so a handler that reaches back here finds nothing to do.
    m_tracker.clear();
    m_owner.clear();
    tracker->setParent(nullptr);
    delete tracker;
}

} // namespace Prefs
