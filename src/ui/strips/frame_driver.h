#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class MarqueeClock;
class PowerMonitor;
namespace Prefs {
class Observation;
} // namespace Prefs

// The one timer that animates the strips of every display. Each scrolling row asks for frames
// through a Request while it is visible and actually scrolls; the timer runs only while some
// request is active and the marquee clock lets it, and stops otherwise, so a strip that shows
// nothing moving costs no wake-ups at all. Every row repaints on the same frame() and reads
// the same marquee clock, which keeps them in lock-step.
//
// The rate follows the marquee frame-rate setting, capped at 30 frames per second on battery.
// A slow marquee moves by a device pixel only every few frames at that rate; a row that tells
// when it next moves (Request::setNextMove) is given frames only then, so a marquee crawling at
// ten points a second wakes the program ten times a second rather than sixty. Frames still
// never come sooner than the rate allows.
class FrameDriver : public QObject
{
    Q_OBJECT
public:
    enum class Kind {
        // A scrolling row: no frames while the marquees are paused or suspended.
        Marquee,
        // Something else that moves, such as the loading dot: it does not stop for a hover,
        // only while the panels are hidden.
        Animation,
    };
    class Request;

    // Follows `clock`'s pause and suspension, `power`'s battery state and the frame-rate
    // setting.
    FrameDriver(MarqueeClock &clock, PowerMonitor &power, QObject *parent = nullptr);
    ~FrameDriver() override;

    // The program's driver over the shared marquee clock and power monitor; created on first
    // use, alive for the rest of the process. Main thread only.
    static FrameDriver &shared();

    // Frames per second for a frame-rate setting: below 1 gives 1; on battery at most 30;
    // never above 1000, a millisecond timer's limit.
    static int framesPerSecond(qint64 setting, bool onBattery);
    // The timer interval for a rate: frames never come more often than the rate asks.
    static std::chrono::milliseconds frameInterval(int framesPerSecond);

    // A request that is not yet active.
    Request request(Kind kind = Kind::Marquee);

    bool isRunning() const { return m_timer.isActive(); }
    int framesPerSecond() const;
    // The shortest time between frames, from the frame rate.
    std::chrono::milliseconds interval() const { return m_interval; }
    // How long after the last frame (or the start) the next one comes: the interval, or longer
    // while every row that asks for frames has told when it next moves.
    std::chrono::milliseconds nextFrameDelay() const { return m_timer.intervalAsDuration(); }

Q_SIGNALS:
    // Time to repaint: on every tick, and once when the marquees pause or are scrubbed, so a
    // still marquee shows exactly the clock's stopped time.
    void frame();

private:
    struct Wish
    {
        Kind kind = Kind::Marquee;
        bool active = false;
        std::function<double(double)> nextMove;
    };

    void setWanted(Wish *wish, bool wanted);
    void reconsider();
    void schedule();
    void deliver();
    std::chrono::milliseconds delayToNextMove() const;
    void stillFrame();

    MarqueeClock &m_clock;
    PowerMonitor &m_power;
    QTimer m_timer;
    std::chrono::milliseconds m_interval{};
    qint64 m_setting = 0;
    QList<Wish *> m_wishes; // the active ones
    std::shared_ptr<Prefs::Observation> m_settingObservation;
};

// One row's wish for frames: setActive(true) while it is visible and moves, false otherwise;
// destroying it withdraws the wish. Move-only; a default-constructed one does nothing.
class FrameDriver::Request
{
public:
    Request() = default;
    ~Request();
    Request(Request &&other) noexcept;
    Request &operator=(Request &&other) noexcept;
    Request(const Request &) = delete;
    Request &operator=(const Request &) = delete;

    void setActive(bool active);
    bool isActive() const { return m_wish && m_wish->active; }

    // For a marquee: `nextMove(time)` gives the marquee clock's time after `time` at which the
    // row next moves on screen (infinity if it never does). Call movesChanged() when the
    // answer changes otherwise than with time, such as on a new speed or display scale.
    void setNextMove(std::function<double(double time)> nextMove);
    void movesChanged();

private:
    friend class FrameDriver;
    Request(FrameDriver &driver, Kind kind);

    QPointer<FrameDriver> m_driver;
    // On the heap, so the driver's pointer to it survives moving the request.
    std::unique_ptr<Wish> m_wish;
};
