/*
 * Answers the absolute-set-buttons hint with the left button and passes every other hint to the
 * proxied style unchanged.
 */
#include "player/SClickable.h"

int SClickable::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    if (hint == SH_Slider_AbsoluteSetButtons)
        return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
