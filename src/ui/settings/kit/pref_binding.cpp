/*
 * Ties standard Qt controls to settings keys and converts between slider ticks and values. Each
 * helper in PrefBind makes a KeyBinding, which shows the stored value at once, and only then
 * connects the widget's edit signal to write(). SliderScale rounds down to a tick, so a value
 * between two ticks stays stored as it is until the slider moves.
 */
#include "ui/settings/kit/pref_binding.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include <limits>

PrefBinding::PrefBinding(QWidget *widget) : QObject(widget), m_widget(widget)
{ }

int SliderScale::tickCount() const
{
    if (!(step > 0) || !(maximum > minimum))
        return 0;
    // The small addend keeps a quotient that rounding left just under a whole number from losing a
    // tick: 0.2 to 1.0 in steps of 0.001 gives 800.
    return int(std::floor((maximum - minimum) / step + 1e-9));
}

int SliderScale::tick(double value) const
{
    // NaN is caught here because clamp would pass it on, and converting it to int is undefined.
    if (!(step > 0) || std::isnan(value))
        return 0;
    const double ticks = std::floor((value - minimum) / step + 1e-9);
    return int(std::clamp(ticks, 0.0, double(tickCount())));
}

double SliderScale::value(int tick) const
{
    return minimum + std::clamp(tick, 0, tickCount()) * step;
}

namespace PrefBind {

KeyBinding<bool> *checkBox(QCheckBox *box, const Prefs::Key<bool> &key)
{
    auto *binding = new KeyBinding<bool>(box, key, [box](const bool &on) { box->setChecked(on); });
    QObject::connect(box, &QCheckBox::toggled, binding, [binding](bool on) { binding->write(on); });
    return binding;
}

KeyBinding<QString> *lineEdit(QLineEdit *field, const Prefs::Key<QString> &key)
{
    auto *binding = new KeyBinding<QString>(field, key, [field](const QString &text) {
        // Setting even the same text would move the cursor to the end.
        if (field->text() != text)
            field->setText(text);
    });
    QObject::connect(field, &QLineEdit::textEdited, binding, [binding](const QString &text) { binding->write(text); });
    return binding;
}

KeyBinding<qint64> *spinBox(QSpinBox *box, const Prefs::Key<qint64> &key)
{
    auto *binding = new KeyBinding<qint64>(box, key, [box](const qint64 &value) {
        // Clamped before narrowing, so a stored value beyond int lands at an end instead of
        // wrapping.
        box->setValue(int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    });
    QObject::connect(box, &QSpinBox::valueChanged, binding, [binding](int value) { binding->write(value); });
    return binding;
}

KeyBinding<double> *slider(QSlider *slider, const Prefs::Key<double> &key, const SliderScale &scale,
                           std::function<double(double)> shown)
{
    // The range comes before the binding, whose first show would otherwise be clamped to the old
    // range.
    slider->setRange(0, scale.tickCount());
    slider->setSingleStep(1);
    slider->setPageStep(1);
    auto *binding = new KeyBinding<double>(slider, key, [slider, scale, shown = std::move(shown)](const double &value) {
        slider->setValue(scale.tick(shown ? shown(value) : value));
    });
    QObject::connect(slider, &QSlider::valueChanged, binding,
                     [binding, scale](int tick) { binding->write(scale.value(tick)); });
    return binding;
}

KeyBinding<qint64> *slider(QSlider *slider, const Prefs::Key<qint64> &key, const SliderScale &scale)
{
    slider->setRange(0, scale.tickCount());
    slider->setSingleStep(1);
    slider->setPageStep(1);
    auto *binding = new KeyBinding<qint64>(
        slider, key, [slider, scale](const qint64 &value) { slider->setValue(scale.tick(double(value))); });
    QObject::connect(slider, &QSlider::valueChanged, binding,
                     [binding, scale](int tick) { binding->write(qint64(std::trunc(scale.value(tick)))); });
    return binding;
}

} // namespace PrefBind
