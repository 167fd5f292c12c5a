/*
 * Builds a list row from only the Email, Name and Replied pieces of a submission line. An
 * out-of-range index, or a line that does not split into SubmissionPiece::Count pieces, gives a
 * blank row.
 */
#include "submissions/operator/SubmissionListView.h"

#include "submissions/operator/OperatorState.h"

namespace velmora {

SubmissionRow SubmissionRowAt(const OperatorState& state, qsizetype index)
{
    const OperatorLines& lines = state.SubmissionList;
    LinePieces pieces;
    if (index < 0 || index >= lines.size() || !lines.Pieces(index, SubmissionPiece::Count, pieces))
        return {};
    return {lines.PieceText(pieces[SubmissionPiece::Email]), lines.PieceText(pieces[SubmissionPiece::Name]),
            pieces[SubmissionPiece::Replied] == QByteArrayView("yes")};
}

} // namespace velmora
