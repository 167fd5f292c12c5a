#pragma once
// What operator mode asks of the form view (page pgSubmAnketa): the rich-text box that shows one
// form as labelled values, the e-mail strip under it and the reply marker. TFormContentPage
// implements it; controller tests record the calls.

#include <QList>
#include <QString>

namespace velmora {

// A text colour as red, green and blue (0..255); the view turns it into its own colour type.
struct TextColour {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const TextColour&) const = default;
};

// One piece of text appended to the box: always inserted as plain text, never as markup.
struct FormContentPiece {
    QString text;
    bool bold = false;
    TextColour colour;
    bool operator==(const FormContentPiece&) const = default;
};

class FormContentView {
public:
    virtual ~FormContentView() = default;
    // Clears the box, then appends every piece in order.
    virtual void ShowFormContent(const QList<FormContentPiece>& pieces) = 0;
    // The e-mail field of the form view (txtSubmAnketa_Email).
    virtual void SetFormEmail(const QString& email) = 0;
    [[nodiscard]] virtual QString FormEmail() const = 0;
    // Shows the marker of a form that has a prepared reply.
    virtual void SetReplyMarkerVisible(bool visible) = 0;
};

} // namespace velmora
