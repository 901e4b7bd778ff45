#pragma once

#include "core/prefs/key.h"
#include "core/prefs/observation.h"
#include "ui/settings/kit/segmented_control.h"

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QSignalBlocker>
#include <QVariant>

#include <cmath>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QSlider;
class QSpinBox;

// Connects one widget to one settings key, the way every settings control works:
// - at construction the widget shows the key's value;
// - a change of the key made anywhere else is shown at once, under a QSignalBlocker, so
//   showing it never writes back;
// - a user edit writes the whole new value to the key at once (no Apply step).
// The binding is a child of the widget and goes with it; its observation ends then too.
//
// The helpers below bind the common controls. For any other widget, create a KeyBinding with
// a show function and connect the widget's edit signal to write().
class PrefBinding : public QObject
{
    Q_OBJECT

public:
    // Shows the key's current value again.
    virtual void refresh() = 0;
    QWidget *widget() const { return m_widget; }

protected:
    explicit PrefBinding(QWidget *widget);
    QPointer<QWidget> m_widget;
};

template<class T>
class KeyBinding final : public PrefBinding
{
public:
    using Show = std::function<void(const T &)>;

    // Binds `widget` to `key`; `show` puts a value into the widget and runs at once.
    KeyBinding(QWidget *widget, Prefs::Key<T> key, Show show)
        : PrefBinding(widget), m_key(std::move(key)), m_show(std::move(show))
    {
        refresh();
        m_observation = Prefs::observe(m_key, {}, [this](const Prefs::KeyChange<T> &) {
            if (!m_writing)
                refresh();
        });
    }
    ~KeyBinding() override { m_observation.reset(); }

    const Prefs::Key<T> &key() const { return m_key; }
    T value() const { return m_key.value(); }

    // Stores a user edit. The widget already shows it, so it is not shown again (a text field
    // keeps its cursor).
    void write(const T &newValue)
    {
        const bool outer = m_writing;
        m_writing = true;
        m_key.setValue(newValue);
        m_writing = outer;
    }

    void refresh() override
    {
        if (!m_widget || !m_show)
            return;
        const QSignalBlocker blocker(m_widget.data());
        m_show(m_key.value());
    }

private:
    Prefs::Key<T> m_key;
    Show m_show;
    std::shared_ptr<Prefs::SingleObservation> m_observation;
    bool m_writing = false;
};

// A slider over a range of doubles: integer ticks 0…n stand for minimum + tick × step.
// Values are shown at the tick at or below them (a value between two ticks shows the lower);
// values outside the range show at its ends.
struct SliderScale
{
    double minimum = 0;
    double maximum = 1;
    double step = 1;

    int tickCount() const; // the highest tick
    int tick(double value) const;
    double value(int tick) const;
};

namespace PrefBind {

KeyBinding<bool> *checkBox(QCheckBox *box, const Prefs::Key<bool> &key);
KeyBinding<QString> *lineEdit(QLineEdit *field, const Prefs::Key<QString> &key);
KeyBinding<qint64> *spinBox(QSpinBox *box, const Prefs::Key<qint64> &key);
// Sets the slider's range to the scale's ticks. A write stores the tick's value. With `shown`,
// the slider shows shown(stored value) instead of the stored value itself, for a setting whose
// value in effect is worked out from it.
KeyBinding<double> *slider(QSlider *slider, const Prefs::Key<double> &key, const SliderScale &scale,
                           std::function<double(double)> shown = {});
// Integer settings on a slider: stored values are whole, ticks are read as doubles and
// written truncated toward zero.
KeyBinding<qint64> *slider(QSlider *slider, const Prefs::Key<qint64> &key, const SliderScale &scale);

// Each item or segment carries its value as data (QVariant::fromValue(value)); a stored value
// that no item carries selects none (index -1). Choosing an item writes its value.
template<class T>
KeyBinding<T> *comboBox(QComboBox *box, const Prefs::Key<T> &key);
template<class T>
KeyBinding<T> *segmented(SegmentedControl *control, const Prefs::Key<T> &key);

// A widget that only shows the key (a value read-out): `show` runs now and on every change.
template<class T>
KeyBinding<T> *follow(QWidget *widget, const Prefs::Key<T> &key, typename KeyBinding<T>::Show show)
{
    return new KeyBinding<T>(widget, key, std::move(show));
}

namespace detail {
template<class T>
bool carries(const QVariant &data, const T &value)
{
    return data.isValid() && data.canConvert<T>() && data.value<T>() == value;
}
} // namespace detail

template<class T>
KeyBinding<T> *comboBox(QComboBox *box, const Prefs::Key<T> &key)
{
    auto *binding = new KeyBinding<T>(box, key, [box](const T &value) {
        int found = -1;
        for (int i = 0; i < box->count() && found < 0; ++i) {
            if (detail::carries(box->itemData(i), value))
                found = i;
        }
        box->setCurrentIndex(found);
    });
    QObject::connect(box, &QComboBox::activated, binding, [box, binding](int index) {
        const QVariant data = box->itemData(index);
        if (data.isValid() && data.canConvert<T>())
            binding->write(data.value<T>());
    });
    return binding;
}

template<class T>
KeyBinding<T> *segmented(SegmentedControl *control, const Prefs::Key<T> &key)
{
    auto *binding = new KeyBinding<T>(control, key, [control](const T &value) {
        int found = -1;
        for (int i = 0; i < control->count() && found < 0; ++i) {
            if (detail::carries(control->data(i), value))
                found = i;
        }
        control->setCurrentIndex(found);
    });
    QObject::connect(control, &SegmentedControl::activated, binding, [control, binding](int index) {
        const QVariant data = control->data(index);
        if (data.isValid() && data.canConvert<T>())
            binding->write(data.value<T>());
    });
    return binding;
}

} // namespace PrefBind
