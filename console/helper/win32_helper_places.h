// A helper's place among those its user may have waiting at once
// (HelperPlaceName, helper/helper_start.h).
#pragma once

#include "helper/helper_start.h"

// Takes a free place for work, held until this process ends; false when
// every place is held by a running helper. Each place's mutex is made owned
// by this user and open to no other (but the system). Should another user
// have made one first, or should the user's SID be unknown, the run takes
// no place and is not limited: a bound on what a dead share leaves behind
// must not let another user stop this user's checks.
bool TakeHelperPlace(HelperWork work);
