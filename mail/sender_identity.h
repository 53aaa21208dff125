// Where and when a message is sent from: the local system name and the
// sending date that every delivered message carries (the login name is in
// login_name.h).  Each is made once
// per run, when first needed.  Owned by the sending side.
#pragma once

#include <string>

namespace mail {

// "Thu Jul 20 12:34 GMT 1989": day, month, day of month, hours and minutes,
// the time-zone name, the year.
const std::string &sending_date();

// The node name, cut to 6 characters.
const std::string &local_system_name();

// The zone name the date shows for a TZ text: its saving-time name when it
// names one, else its standard name; GMT without TZ.  At most 26 characters.
std::string time_zone_name(const char *tz);

} // namespace mail
