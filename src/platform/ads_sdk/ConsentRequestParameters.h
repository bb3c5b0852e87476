#pragma once

namespace pl::ads {

struct ConsentRequestParameters {
  // The user is under the age of consent.
  bool tagForUnderAgeOfConsent = false;
};

}  // namespace pl::ads
