#pragma once
// The checks of the search dialog's OK, in order; the dialog stays open with the refusal.

#include "database/SearchCriteria.h"

#include <QString>

namespace velmora::SearchDialogRules {

// The refusal for these criteria, or an empty text when OK may close the dialog.
[[nodiscard]] QString Refusal(const SearchCriteria& criteria);

} // namespace velmora::SearchDialogRules
