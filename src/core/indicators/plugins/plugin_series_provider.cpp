#include "core/indicators/plugins/plugin_series_provider.h"

#include "core/indicators/plugins/plugin_indicator.h"

#include <QCoreApplication>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <system_error>
#include <thread>

namespace {

// Runs `work` on a new thread and resumes the awaiting coroutine on the main thread after
// it. Plain pointers only: the awaiter is a temporary of the awaiting coroutine, whose frame
// (holding the work and everything it touches) stays put until it is resumed.
struct OnOwnThread
{
    const std::function<void()> *work;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiter)
    {
        const QPointer<QCoreApplication> home(QCoreApplication::instance());
        if (!home)
            return false;
        try {
            std::thread([work = work, waiter, home] {
                (*work)();
                if (home)
                    QMetaObject::invokeMethod(
                        home, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
            }).detach();
        } catch (const std::system_error &) {
            return false; // resume at once, with nothing computed
        }
        return true;
    }
    void await_resume() const noexcept { }
};

} // namespace

bool PluginSeriesProvider::handles(const Indicator &indicator) const
{
    return dynamic_cast<const PluginIndicator *>(&indicator) != nullptr;
}

QCoro::Task<IndicatorOutput> PluginSeriesProvider::series(IndicatorPtr indicator, QList<Candle> candles)
{
    const auto *plugin = dynamic_cast<const PluginIndicator *>(indicator.get());
    IndicatorOutput computed;
    const std::function<void()> work = [plugin, &candles, &computed] {
        if (plugin)
            computed = plugin->output(candles);
    };
    co_await OnOwnThread{&work};
    co_return computed;
}
