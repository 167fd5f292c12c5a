/*
 * Each fixed text is a constexpr QLatin1String, so it must stay within Latin-1 and costs nothing
 * until a caller turns it into a QString. The using-directive brings the message-box kinds of
 * MessageKinds into this namespace, so a caller holding the alias T reaches kinds and texts alike,
 * as in T::Mistake with T::NoRecordsInList. Several entries are not whole messages: they are
 * prefixes, patterns or file names that the caller completes or passes on.
 */
#pragma once
// The fixed texts of database mode: message-box kinds and captions, refusals, questions,
// completions and the counter.

#include "foundation/MessageKinds.h"

#include <QLatin1String>

namespace velmora::DatabaseTexts {

using namespace MessageKinds;

inline constexpr QLatin1String SearchCompleted{"SEARCH COMPLETED"};

inline constexpr QLatin1String NoProfileChosen{"You have not chosen a profile from the list."};
inline constexpr QLatin1String NoRecords{"The database does not contain any records."};
inline constexpr QLatin1String NothingFound{"There are no records that satisfy your search criteria."};
// A prefix ending in a blank after the colon, so a count appended straight after it reads as
// "Total records : 12".
inline constexpr QLatin1String TotalRecords{"Total records : "};

// Refusals for the time, quantities and e-mail searches in turn, shown when their criteria cannot
// be used.
inline constexpr QLatin1String BadTimeInterval{"Incorrect time interval. Please set appropriate dates."};
inline constexpr QLatin1String BadPositions{"Incorrect starting and end positions. Please specify a valid range."};
inline constexpr QLatin1String NoEmailOrId{"You have not entered an e-mail and/or record ID."};

inline constexpr QLatin1String ListEmpty{"There are no items in the list."};
inline constexpr QLatin1String RemoveQuestion{"Are you sure you want to remove the selected items from the list?"};
inline constexpr QLatin1String Removed{"Selected items have been removed from the list."};
inline constexpr QLatin1String NothingToRemove{"You have not selected any records to be removed from the list."};
inline constexpr QLatin1String NothingToDelete{"You have not selected any records to be deleted from the database."};
inline constexpr QLatin1String DeleteQuestion{"Are you sure you want to delete the selected items from the database?"};
inline constexpr QLatin1String Deleted{"Selected items have been deleted from the database."};
inline constexpr QLatin1String NoRecordChosen{"You have not chosen a record from the list."};
inline constexpr QLatin1String NoFormStructure{"Web Form structure was not found."};

inline constexpr QLatin1String NoRecordsInList{"There are no records in the list."};
// These three end in a blank because EmailListExporter::Export appends the chosen path to them
// directly, e.g. "The file could not be written: " followed by the full path.
inline constexpr QLatin1String EmailListSaved{"E-mail list was saved in the file "};
inline constexpr QLatin1String CsvSaved{"The records were saved in the file "};
inline constexpr QLatin1String FileNotWritten{"The file could not be written: "};
// Preset names that Export hands to the save dialog, which the user may change there.
inline constexpr QLatin1String EmailListName{"emailList.txt"};
inline constexpr QLatin1String CsvName{"records.csv"};
// Filters written as description|pattern pairs joined by '|', the form passed as the filter to
// SaveFilePort::ChooseSaveFile.
inline constexpr QLatin1String TextFilter{"Text file (*.txt)|*.txt|All files (*.*)|*.*"};
inline constexpr QLatin1String CsvFilter{"CSV file (*.csv)|*.csv|All files (*.*)|*.*"};

inline constexpr QLatin1String NoMessagePrepared{"You have not prepared a message to be sent."};
inline constexpr QLatin1String NoRecordsToSend{"You have not selected any records to send a message to."};
inline constexpr QLatin1String MessagePrepared{"Message has been prepared and is ready to be sent."};
inline constexpr QLatin1String AllSent{"Message was sent to all selected submitters."};
// %1 and %2 are QString::arg placeholders filled in order: with 3 and 5 the text reads "3 of 5
// messages were sent."
inline constexpr QLatin1String SomeSent{"%1 of %2 messages were sent."};
// %1 takes the record and %2 the reason it cannot receive the message.
inline constexpr QLatin1String NothingSentFor{"Nothing was sent. The record %1 cannot receive the message: %2"};
inline constexpr QLatin1String RouteFailed{
    "The messages could not be sent. Please check the settings of the outgoing server or mail agent."};

inline constexpr QLatin1String NecessaryFields{
    "You did not define the necessary fields. Please make sure to enter all the necessary information."};
inline constexpr QLatin1String NoMessageText{"You have not prepared any text for the message. Please write something :)"};
inline constexpr QLatin1String GeneralFieldsBlank{"You left at least one of the required fields blank. Please make sure "
                                                  "that you have entered all the necessary information."};
inline constexpr QLatin1String NoTagChosen{"You have not chosen a tag."};
inline constexpr QLatin1String RemoveAttachmentQuestion{"Are you sure you want to remove the attachment?"};
inline constexpr QLatin1String Prepared{"correct"};

} // namespace velmora::DatabaseTexts
