#pragma once

#include <string>

namespace pl::ads {

enum class ConsentErrorCode : int {
  InternalError = 0,
  NetworkError = 1,
  FormUnavailable = 2,
  FormAlreadyUsed = 3,
  LoadFailed = 4,
  ShowFailed = 5,
};

struct ConsentError {
  ConsentErrorCode code = ConsentErrorCode::InternalError;
  std::string message;

  // The text for log lines: "Consent error 1: The consent information could not be updated."
  std::string ToString() const;
};

}  // namespace pl::ads
