// One question of the exam screen: its number and text, its picture when it has a readable
// one, and its options in a two-column grid at shuffled positions. The button ids are the
// option indices in the course's order, option 0 being the correct one. GUI thread only.
#pragma once
#include "library/CourseDocument.h"

#include <QDir>
#include <QWidget>

#include <array>

class QButtonGroup;
class QLabel;
class LImage;

class WQuestion : public QWidget {
public:
    // number counts from 1; data is the course's "data" folder (texts and pictures load
    // images from there only); positions from ExamRules::Positions; ui, the interface's
    // direction, is what a text without letters (digits only, say) reads in. The question
    // and each option otherwise read in the direction of their own text, and an option's
    // button sits where its text begins.
    WQuestion(const CourseQuestion& question, int number, const QDir& data,
              const std::array<int, 4>& positions, Qt::LayoutDirection ui, QWidget* parent = nullptr);

    // The selected option index, -1 for none.
    int Selected() const;
    // Clears the selection (the group is exclusive, so exclusivity is off meanwhile).
    void Clear();

    const QByteArray id;   // 12 bytes
    QButtonGroup* group;
    QLabel* label;
    LImage* image = nullptr;   // null without a readable picture
    QWidget* answers;
};
