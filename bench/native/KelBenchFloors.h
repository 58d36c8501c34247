// What the floors answer with, given from C++: the bypass answer that the JNI
// floor and the JVM's limit turn into a String[], as JniFloor.keepAnswer
// gives it from Java. The native harness that compares the floors' calls
// with the methods' gives it here, its fake JNIEnv having no array reads.
#pragma once

#include <jni.h>

#include <string>
#include <utility>
#include <vector>

namespace kelbench {

typedef std::basic_string<jchar> Units;
typedef std::vector<std::pair<Units, Units>> Pairs;

// Requests of `type` are answered with these pairs, one value per key (the
// last given), in ascending key order.
void keepAnswer(int type, const Pairs& pairs);

}  // namespace kelbench
