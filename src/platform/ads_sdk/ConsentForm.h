#pragma once

#include <functional>
#include <optional>

#include "platform/ads_sdk/ConsentError.h"

namespace pl::ads {

// A loaded consent form; it shows once.
class ConsentForm {
 public:
  using DismissedCallback = std::function<void(std::optional<ConsentError> error)>;

  virtual ~ConsentForm() = default;

  // onDismissed runs when the user has closed the form (error empty; the consent status is
  // updated by then), or with the error when the form could not be shown.
  virtual void Show(DismissedCallback onDismissed) = 0;
};

}  // namespace pl::ads
