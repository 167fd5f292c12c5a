#pragma once
// Names, messages and defaults of "Create submission form".

#include "foundation/MessageKinds.h"

#include <QLatin1String>

namespace velmora::WebFormTexts {

using namespace MessageKinds;

// Refusals and the report.
inline constexpr QLatin1String NotATemplate{"The chosen HTML file is not a template for a web form."};
inline constexpr QLatin1String NoRecipient{"You have not entered the recipient e-mail."};
inline constexpr QLatin1String NoTemplate{"You have not selected a web form template."};
inline constexpr QLatin1String Created{"New web form has been created and saved in the file "};

// The command and the dialog.
inline constexpr QLatin1String Command{"actProfileSet07"};
inline constexpr QLatin1String DialogTitle{"WEB FORM CREATION"};
inline constexpr QLatin1String TemplateFilter{"HTML files (*.htm *.html)"};

// Template names the generator fills.
inline constexpr QLatin1String FieldsBlock{"fields"};
inline constexpr QLatin1String FieldsBlockKey{"vrstring=fields"};
inline constexpr QLatin1String FieldTitle{"fieldtitle"};
inline constexpr QLatin1String FieldName{"fieldname"};
inline constexpr QLatin1String FormRecipient{"formrecipient"};
inline constexpr QLatin1String ProfileId{"tbID"};
inline constexpr QLatin1String FormTitle{"formtitle"};
inline constexpr QLatin1String ReturnUrl{"returnurl"};

// The title put in when the dialog's title is blank.
inline constexpr QLatin1String DefaultFormTitle{"SUBMISSION FORM"};

// Setting of the application's generalset.vdb: where a visitor goes after submitting when the
// dialog leaves the return address blank. Without the setting, the root of the site that
// publishes the form.
inline constexpr QLatin1String DefaultReturnUrlKey{"DefaultReturnUrl"};
inline constexpr QLatin1String DefaultReturnUrl{"/"};

} // namespace velmora::WebFormTexts
