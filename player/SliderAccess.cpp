/*
 * Gives assistive tools a slider interface for each QSlider: the factory wraps the slider, and the
 * wrapper's name and value text come from walking up its parent widgets. RoleOf decides what a
 * slider is from its nearest volume, speed or control-bar ancestor. ValueText and text use that
 * role to pick their wording, and fall back to the label a form layout puts beside the slider,
 * then to the bare number. Install registers the factory once.
 */
#include "player/SliderAccess.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WRate.h"
#include "player/WSlider.h"
#include "ui/Spoken.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>

namespace {
enum class Role { Time, Volume, Speed, Other };

// The nearest matching ancestor decides. The volume slider sits in WGain inside WFoot and is met
// at WGain first, so it is Volume. Any other slider in the bar except its time line is Other.
Role RoleOf(const QSlider* s)
{
    for (QWidget* p = s->parentWidget(); p; p = p->parentWidget()) {
        if (dynamic_cast<WGain*>(p))
            return Role::Volume;
        if (dynamic_cast<WRate*>(p))
            return Role::Speed;
        if (auto* foot = dynamic_cast<WFoot*>(p))
            return foot->line == s ? Role::Time : Role::Other;
    }
    return Role::Other;
}

// The label a form puts beside the slider (the settings page shows the value there).
const QLabel* FormLabel(const QSlider* s)
{
    // Only a slider placed directly as a form field has a label, and the first ancestor whose form
    // knows it wins.
    for (QWidget* p = s->parentWidget(); p; p = p->parentWidget())
        if (auto* form = qobject_cast<QFormLayout*>(p->layout()))
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(const_cast<QSlider*>(s))))
                return label;
    return nullptr;
}

class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(QSlider* s) : QAccessibleWidget(s, QAccessible::Slider) {}

    QSlider* slider() const { return static_cast<QSlider*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return SliderAccess::ValueText(slider());
        // An accessible name set on the widget always wins; otherwise the role's word is used,
        // then the form label.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            switch (RoleOf(slider())) {
            case Role::Time: return QCoreApplication::translate("Spoken", "Position");
            case Role::Volume: return QCoreApplication::translate("Spoken", "Volume");
            case Role::Speed: return QCoreApplication::translate("Spoken", "Speed");
            case Role::Other: break;
            }
            if (const QLabel* label = FormLabel(slider()))
                return label->text();
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant& value) override { slider()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }
};

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (auto* s = qobject_cast<QSlider*>(object))
        return new SliderAccessible(s);
    return nullptr;
}
}

namespace SliderAccess {

void Install()
{
    // A second call does nothing, so the factory is never registered twice.
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(Factory);
    installed = true;
}

QString ValueText(const QSlider* slider)
{
    switch (RoleOf(slider)) {
    case Role::Time: return Spoken::TimeOf(slider->value(), slider->maximum());
    case Role::Volume: return Spoken::Percent(slider->value());
    case Role::Speed:
        // Reads the nearest WRate's label, so the words match what the screen shows.
        for (QWidget* p = slider->parentWidget(); p; p = p->parentWidget())
            if (auto* rate = dynamic_cast<WRate*>(p))
                return rate->label->text();
        break;
    case Role::Other: break;
    }
    // Other sliders get the form label, or else the raw value, e.g. "42".
    if (const QLabel* label = FormLabel(slider))
        return label->text();
    return QString::number(slider->value());
}

}  // namespace SliderAccess
