// Slider style over the application style whose only change is that the left button sets a
// slider's value absolutely: a click moves the handle straight to the clicked place instead of
// paging towards it.
#pragma once
#include <QProxyStyle>

class SClickable : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
