/*
 * Returns the refusal text for the one check of the chosen mode, or an empty text when that check
 * passes; all-records criteria always pass.
 */
#include "database/SearchDialogRules.h"

#include "database/DatabaseTexts.h"

namespace velmora::SearchDialogRules {

QString Refusal(const SearchCriteria& criteria)
{
    switch (criteria.mode) {
    case SearchMode::Time:
        if (criteria.until < criteria.from)
            return DatabaseTexts::BadTimeInterval;
        break;
    case SearchMode::Quantities:
        if (criteria.startPosition > criteria.endPosition)
            return DatabaseTexts::BadPositions;
        break;
    case SearchMode::Email:
        // Either field alone is enough, and a field of blanks only counts as empty.
        if (criteria.email.trimmed().isEmpty() && criteria.recordId.trimmed().isEmpty())
            return DatabaseTexts::NoEmailOrId;
        break;
    case SearchMode::AllRecords: break;
    }
    return {};
}

} // namespace velmora::SearchDialogRules
