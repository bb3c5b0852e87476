/*
 * Defines the user-consent states with fixed numbers, Unknown being zero.
 */
#pragma once

namespace pl::ads {

enum class ConsentStatus : int { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

}  // namespace pl::ads
