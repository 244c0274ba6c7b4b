#pragma once
#include <QString>

// The application-wide style sheet.
QString StyleSheet();
