#pragma once
// What the search dialog hands back: the chosen mode and its criteria.

#include <QDateTime>
#include <QLatin1String>
#include <QString>

namespace velmora {

enum class SearchMode { AllRecords, Time, Quantities, Email };

struct SearchCriteria {
    SearchMode mode = SearchMode::AllRecords;
    bool avoidDuplicates = true;
    QDateTime from;    // "time": the starting date with the time of day the dialog put in
    QDateTime until;   // "time": the end date
    int startPosition = 1; // "quantities": 1-based, inclusive
    int endPosition = 100;
    QString email;     // "email": as typed
    QString recordId;  // "email": as typed
};

// The mode keyword of the dialog: "all-records", "time", "quantities", "email".
[[nodiscard]] QLatin1String SearchModeKeyword(SearchMode mode);

} // namespace velmora
