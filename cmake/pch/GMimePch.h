#pragma once
// GMime for the precompiled header of velmora_mail: Qt's "signals" and "slots" keywords clash with
// names in GIO's headers, so they are set aside while GMime is read (as in MimeGlib.h).
#pragma push_macro("signals")
#pragma push_macro("slots")
#undef signals
#undef slots
#include <gmime/gmime.h>
#pragma pop_macro("slots")
#pragma pop_macro("signals")
