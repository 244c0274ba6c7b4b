// The course list page: every course of the library, most recently opened first, with a
// search box and the buttons to the download list, the settings page and the add-course
// page. The sidebar fills it (WSide::Home). GUI thread only.
#pragma once
#include "library/WSPane.h"

class SCourses : public WSPane {
    Q_DECLARE_TR_FUNCTIONS(SCourses)

public:
    explicit SCourses(QWidget* parent = nullptr);

    BButton* download;   // to the download list; hidden while there is none
    BButton* setting;    // to the settings page; hidden while there is none
    BButton* add;        // to the add-course page

    // Shows the entries whose lower-cased name or description markup holds the query.
    void Search(const QString& text) override;
};
