#pragma once
// Positions in the main window's picture list. The list holds PictureCount pictures, so a
// position raised by 500 (a disabled link) draws nothing. Every position named here has a picture
// of the program's own (resources/pictures, see ProgramPictures); the others are empty.

namespace velmora::ShellPicture {

inline constexpr int PictureCount = 189;

inline constexpr int Info = 1;
inline constexpr int Operator = 2;
inline constexpr int Settings = 3;
inline constexpr int Database = 4;
inline constexpr int Help = 5;
inline constexpr int Quit = 6;
inline constexpr int Back = 7;
inline constexpr int Add = 8;
inline constexpr int Edit = 9;
inline constexpr int Delete = 10;
inline constexpr int MakeDefault = 11;
inline constexpr int Receive = 12;
inline constexpr int Send = 13;
inline constexpr int List = 14;
inline constexpr int Form = 15;
inline constexpr int Next = 16;
inline constexpr int Previous = 17;
inline constexpr int Reply = 18;
inline constexpr int ReplyAll = 19;
inline constexpr int Remove = 20;
inline constexpr int MoveToDatabase = 21;
inline constexpr int Search = 22;
inline constexpr int Save = 23;
inline constexpr int Message = 24;
inline constexpr int Counter = 25;
inline constexpr int WebForm = 26;
inline constexpr int Incoming = 27;
inline constexpr int Outgoing = 28;
inline constexpr int Templates = 29;
inline constexpr int Structure = 30;
inline constexpr int SelectAll = 31;
inline constexpr int UnselectAll = 32;
inline constexpr int Correct = 33;
// Rows of the incoming and outgoing settings lists, and their "Default" mark.
inline constexpr int ServerRow = 34;
inline constexpr int AgentRow = 35;
inline constexpr int DefaultMark = 36;
// A submitted form without a reply, and one whose Replied is "yes" (list of submitted forms).
inline constexpr int FormWithoutReply = 43;
inline constexpr int RepliedForm = 147;
// A field of the web form structure list.
inline constexpr int FormField = 58;
// The profile list: the primary profile and any other profile.
inline constexpr int PrimaryProfile = 115;
inline constexpr int Profile = 120;
// Reply templates by Format: "html" and "text".
inline constexpr int TemplateHtml = 123;
inline constexpr int TemplateText = 130;

} // namespace velmora::ShellPicture
