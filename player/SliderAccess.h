// What assistive tools read of the sliders (the time line, volume, speed and the settings
// page's read-ahead): a name, the value with its range, and the value in words: the time line
// as "1 minute 5 seconds of 3 minutes", the volume in percent, the speed as its label shows
// it. GUI thread only.
#pragma once
class QSlider;
class QString;

namespace SliderAccess {

// Makes the toolkit ask here for the sliders' interfaces. Once per process.
void Install();
// The value in words, as the tools read it.
QString ValueText(const QSlider* slider);

}  // namespace SliderAccess
