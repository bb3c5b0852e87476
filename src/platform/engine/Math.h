#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace pl {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

// Axes: +x right, +y up, +z forward. Each axis turns by the right-hand rule of GLM, so a
// positive yaw (y) turns forward towards right, a positive pitch (x) tips forward down and a
// positive roll (z) lifts right up.
// Euler angles are in degrees and applied about z first, then x, then y: q = qy * qx * qz.

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
float Round(float value);
// As Round; NaN gives 0 and values past the int range saturate.
int RoundToInt(float value);

Quat EulerToQuat(Vec3 degrees);
// Each angle read back in [0, 360). At x = 90 or 270 the y/z split is ambiguous: z reads 0.
Vec3 QuatToEuler(Quat rotation);

// Turns the direction of a towards b by angle and blends the length linearly; t in [0, 1].
// Opposite vectors swing through the horizontal (through forward when they lie along up).
Vec3 SlerpVec(Vec3 a, Vec3 b, float t);
// Shortest-path spherical blend, t clamped to [0, 1].
Quat SlerpQuat(Quat a, Quat b, float t);

float Clamp01(float value);
float Lerp(float a, float b, float t);
// Where value lies between a and b, in [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);
// Steps current towards target by at most maxDelta, never past it.
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
// Wraps value into [0, length).
float Repeat(float value, float length);
// Shortest signed turn in degrees from current to target, in (-180, 180].
float DeltaAngle(float current, float target);

Vec3 Forward(Quat rotation);
Vec3 Up(Quat rotation);
Vec3 Right(Quat rotation);

}  // namespace pl
