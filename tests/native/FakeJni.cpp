/*
 * Fills a JNI function table with traps that report a slot's name as a test failure, then puts
 * working functions over some of them. A working function recovers the FakeJni from its JNIEnv
 * pointer and passes through enter(), which checks for a pending exception, logs the call and
 * decides whether it must fail. Strings, classes, arrays and the pending exception are read or
 * changed around that step, all inside the one fake. Handles are the addresses of elements in
 * deques that only grow until reset(), so an earlier handle stays valid and a lookup just compares
 * addresses.
 */
#include "FakeJni.h"

#include <gtest/gtest.h>

#include <algorithm>

using kelstandin::Units;

namespace {

// One enumerator and one name for every slot of the function table, in the
// order of the jni.h in use; JniSlots.inc is generated from it at configure time.
enum Slot {
#define FAKEJNI_SLOT(name) kSlot_##name,
#include "JniSlots.inc"
#undef FAKEJNI_SLOT
};

// Both lists expand the same include, so a Slot value is also the index of its name here.
constexpr const char* kSlotNames[] = {
#define FAKEJNI_SLOT(name) #name,
#include "JniSlots.inc"
#undef FAKEJNI_SLOT
};

// ADD_FAILURE is nonfatal: the test is marked as failed, but the code under test runs on with the
// trap's return value.
void trapped(const char* name) {
    ADD_FAILURE() << "unexpected JNI call: " << name;
}

// A function of the exact type of its slot that reports the slot by name.
template <typename Function, int slot>
struct Trap;

// Matching on the pointer type takes the slot's signature apart, so the trap can be assigned to
// the slot without a cast. The slot number makes a separate function for each slot, even where two
// share a signature.
template <typename Result, typename... Args, int slot>
struct Trap<Result(JNICALL*)(JNIEnv*, Args...), slot> {
    static Result JNICALL call(JNIEnv*, Args...) {
        trapped(kSlotNames[slot]);
        return Result();
    }
};

template <typename Result, typename... Args, int slot>
struct Trap<Result(JNICALL*)(JNIEnv*, Args..., ...), slot> {
    static Result JNICALL call(JNIEnv*, Args..., ...) {
        trapped(kSlotNames[slot]);
        return Result();
    }
};

std::string exceptionFor(FakeJni::Failable function) {
    switch (function) {
        case FakeJni::Failable::FindClass: return "java/lang/NoClassDefFoundError";
        case FakeJni::Failable::SetObjectArrayElement: return "java/lang/ArrayStoreException";
        default: return "java/lang/OutOfMemoryError";
    }
}

FakeJni::Call callOn(const void* object, const std::string& text = std::string(), long number = 0) {
    FakeJni::Call call;
    call.object = object;
    call.text = text;
    call.number = number;
    return call;
}

}  // namespace

FakeJni::FakeJni() {
    installFunctions(iTable);
    // The inherited pointer leads into this very object, so a copied fake would go on using the
    // table of the one it was copied from.
    functions = &iTable;
}

FakeJni::~FakeJni() = default;

// The function table stays, as it holds no state. Dropping iHeld and iReleased frees the character
// buffers, so pointers from GetStringChars dangle from here on, whether released or not.
void FakeJni::reset() {
    iStrings.clear();
    iClasses.clear();
    iArrays.clear();
    iThrowables.clear();
    iHeld.clear();
    iReleased.clear();
    iPending.reset();
    iCalls.clear();
    iPlan = FaultPlan();
    iFaultsInjected = 0;
}

// ---- Java objects ---------------------------------------------------------

jstring FakeJni::newString(const Units& units) {
    // This bypasses enter(): the string is neither logged nor counted, so preparing arguments does
    // not shift the numbers failCall() works with.
    return makeString(units);
}

jstring FakeJni::makeString(Units units) {
    iStrings.emplace_back();
    iStrings.back().units = std::move(units);
    return &iStrings.back();
}

Units FakeJni::unitsOf(jobject string) const {
    return stringAt(string).units;
}

// Compares addresses only, so an unknown handle is reported without being dereferenced. The caller
// then gets an empty string and carries on.
const FakeJni::StringObject& FakeJni::stringAt(jobject string) const {
    static const StringObject kNone;
    if (string == nullptr) {
        ADD_FAILURE() << "a null jstring reached the fake JNIEnv";
        return kNone;
    }
    for (const StringObject& candidate : iStrings)
        if (&candidate == string)
            return candidate;
    ADD_FAILURE() << "not a string of this fake JNIEnv: " << string;
    return kNone;
}

const std::vector<jobject>& FakeJni::elementsOf(jobjectArray array) const {
    // The cast only lets a const method share arrayAt(), which changes no member. The result
    // refers to the live elements, so later stores show through it.
    return const_cast<FakeJni*>(this)->arrayAt(array).elements;
}

FakeJni::ArrayObject& FakeJni::arrayAt(jobject array) {
    static ArrayObject none;
    for (ArrayObject& candidate : iArrays)
        if (&candidate == array)
            return candidate;
    ADD_FAILURE() << "not an array of this fake JNIEnv: " << array;
    // With no elements every index is out of range, so SetObjectArrayElement on an unknown array
    // stores nothing and leaves an ArrayIndexOutOfBoundsException pending.
    none.elements.clear();
    return none;
}

std::string FakeJni::classNameOf(jobject type) const {
    for (const ClassObject& candidate : iClasses)
        if (&candidate == type)
            return candidate.name;
    // An unknown type gives an empty name without a test failure; ThrowNew relies on that to
    // report it itself.
    return std::string();
}

jclass FakeJni::findClass(const std::string& name) {
    for (ClassObject& candidate : iClasses)
        if (candidate.name == name)
            return &candidate;
    iClasses.emplace_back();
    iClasses.back().name = name;
    return &iClasses.back();
}

// ---- exceptions, log, faults ----------------------------------------------

void FakeJni::setPending(const std::string& className, const std::string& message) {
    iPending = JavaException{className, message};
}

std::vector<std::string> FakeJni::callNames() const {
    std::vector<std::string> names;
    for (const Call& call : iCalls)
        names.push_back(call.function);
    return names;
}

// Replaces whatever plan was armed, one of failCall() too. With occurrence 2, the first matching
// call counts down to 1 and passes, the second reaches 0 and fails.
void FakeJni::failNext(Failable function, int occurrence, Leaves leaves) {
    iPlan = FaultPlan();
    iPlan.function = function;
    iPlan.remaining = occurrence;
    iPlan.leaves = leaves;
}

void FakeJni::failCall(long n, Leaves leaves) {
    iPlan = FaultPlan();
    // With 2 calls logged, n = 1 gives number 3. Clearing the log restarts the numbering, so do
    // that before arming. An n of 0 or less disarms.
    iPlan.callNumber = n > 0 ? static_cast<long>(iCalls.size()) + n : 0;
    iPlan.leaves = leaves;
}

bool FakeJni::enter(const char* function, bool allowedWhilePending,
                    std::optional<Failable> failable, Call call) {
    // Only the exception functions and releases may run while an exception is pending.
    if (iPending && !allowedWhilePending)
        ADD_FAILURE() << function << " called while " << iPending->className << " is pending";
    call.function = function;
    iCalls.push_back(std::move(call));
    const long number = static_cast<long>(iCalls.size());
    bool fail = false;
    // Reaching the number uses the plan up even if this function cannot fail; then nothing is
    // injected or counted.
    if (iPlan.callNumber != 0 && number == iPlan.callNumber) {
        iPlan.callNumber = 0;
        fail = failable.has_value();
    }
    // The countdown moves only for calls of the planned function, since && stops at the first
    // false operand.
    if (iPlan.function && failable == iPlan.function && --iPlan.remaining == 0) {
        iPlan.function.reset();
        fail = true;
    }
    if (!fail)
        return false;
    ++iFaultsInjected;
    // A fault is only chosen where failable has a value, so reading it is valid. With
    // Leaves::Nothing the caller has just the call's result to go by.
    if (iPlan.leaves == Leaves::Exception)
        setPending(exceptionFor(*failable), std::string("FakeJni: ") + function + " failed");
    return true;
}

// ---- installed JNI functions ----------------------------------------------

struct FakeJni::Installed {
    static const jchar* JNICALL GetStringChars(JNIEnv* env, jstring string, jboolean* isCopy) {
        FakeJni& jni = of(env);
        if (jni.enter("GetStringChars", false, Failable::GetStringChars, callOn(string)))
            return nullptr;
        const Units& units = jni.stringAt(string).units;
        // One poisoned unit past the end catches a read beyond the length.
        std::unique_ptr<jchar[]> buffer(new jchar[units.size() + 1]);
        std::copy(units.begin(), units.end(), buffer.get());
        buffer[units.size()] = kPoison;
        if (isCopy != nullptr)
            *isCopy = JNI_TRUE;
        // Taken before the move, which empties buffer but leaves the characters at the same
        // address.
        const jchar* chars = buffer.get();
        jni.iHeld.push_back(HeldCharacters{string, std::move(buffer)});
        return chars;
    }

    static jsize JNICALL GetStringLength(JNIEnv* env, jstring string) {
        FakeJni& jni = of(env);
        jni.enter("GetStringLength", false, std::nullopt, callOn(string));
        return static_cast<jsize>(jni.stringAt(string).units.size());
    }

    static void JNICALL ReleaseStringChars(JNIEnv* env, jstring string, const jchar* chars) {
        FakeJni& jni = of(env);
        jni.enter("ReleaseStringChars", true, std::nullopt, callOn(string));
        // Found by buffer, not by string, because one string may have several buffers out at once.
        // A second release finds nothing, as the first took the buffer off iHeld.
        const auto held =
            std::find_if(jni.iHeld.begin(), jni.iHeld.end(),
                         [&](const HeldCharacters& h) { return h.buffer.get() == chars; });
        if (held == jni.iHeld.end()) {
            ADD_FAILURE() << "ReleaseStringChars of characters that are not held";
            return;
        }
        EXPECT_EQ(held->string, string) << "ReleaseStringChars with another string's characters";
        const std::size_t size = jni.stringAt(held->string).units.size() + 1;
        std::fill(held->buffer.get(), held->buffer.get() + size, kPoison);
        // Moved out before erase(), which would otherwise free the buffer and make a stale read
        // undefined instead of showing poison.
        jni.iReleased.push_back(std::move(held->buffer));
        jni.iHeld.erase(held);
    }

    static jstring JNICALL NewString(JNIEnv* env, const jchar* units, jsize length) {
        FakeJni& jni = of(env);
        if (jni.enter("NewString", false, Failable::NewString, callOn(nullptr, "", length)))
            return nullptr;
        const jstring made = jni.makeString(Units(units, units + length));
        // makeString() logs nothing, so the last entry is still this call. After an injected
        // failure its object stays null.
        jni.iCalls.back().object = made;
        return made;
    }

    static jstring JNICALL NewStringUTF(JNIEnv* env, const char* text) {
        FakeJni& jni = of(env);
        if (jni.enter("NewStringUTF", false, Failable::NewStringUTF, callOn(nullptr, text)))
            return nullptr;
        const jstring made = jni.makeString(kelstandin::fromUtf8(text));
        jni.iCalls.back().object = made;
        return made;
    }

    static jthrowable JNICALL ExceptionOccurred(JNIEnv* env) {
        FakeJni& jni = of(env);
        jni.enter("ExceptionOccurred", true, std::nullopt, callOn(nullptr));
        if (!jni.iPending)
            return nullptr;
        // Each call makes a new throwable holding a copy, so it outlives ExceptionClear; the
        // exception itself stays pending.
        jni.iThrowables.emplace_back();
        jni.iThrowables.back().exception = *jni.iPending;
        return &jni.iThrowables.back();
    }

    // JNI's ExceptionDescribe clears the exception it describes.
    static void JNICALL ExceptionDescribe(JNIEnv* env) {
        FakeJni& jni = of(env);
        jni.enter("ExceptionDescribe", true, std::nullopt,
                  callOn(nullptr, jni.iPending ? jni.iPending->className : ""));
        jni.iPending.reset();
    }

    static void JNICALL ExceptionClear(JNIEnv* env) {
        FakeJni& jni = of(env);
        jni.enter("ExceptionClear", true, std::nullopt, callOn(nullptr));
        jni.iPending.reset();
    }

    static jboolean JNICALL ExceptionCheck(JNIEnv* env) {
        FakeJni& jni = of(env);
        jni.enter("ExceptionCheck", true, std::nullopt, callOn(nullptr));
        return jni.iPending ? JNI_TRUE : JNI_FALSE;
    }

    static jclass JNICALL FindClass(JNIEnv* env, const char* name) {
        FakeJni& jni = of(env);
        if (jni.enter("FindClass", false, Failable::FindClass, callOn(nullptr, name)))
            return nullptr;
        const jclass found = jni.findClass(name);
        jni.iCalls.back().object = found;
        return found;
    }

    static jobjectArray JNICALL NewObjectArray(JNIEnv* env, jsize length, jclass elementClass,
                                               jobject initial) {
        FakeJni& jni = of(env);
        if (jni.enter("NewObjectArray", false, Failable::NewObjectArray,
                      callOn(nullptr, jni.classNameOf(elementClass), length)))
            return nullptr;
        jni.iArrays.emplace_back();
        ArrayObject& array = jni.iArrays.back();
        array.elements.assign(static_cast<std::size_t>(length), initial);
        jni.iCalls.back().object = &array;
        return &array;
    }

    static void JNICALL SetObjectArrayElement(JNIEnv* env, jobjectArray array, jsize index,
                                              jobject value) {
        FakeJni& jni = of(env);
        if (jni.enter("SetObjectArrayElement", false, Failable::SetObjectArrayElement,
                      callOn(array, "", index)))
            return;
        std::vector<jobject>& elements = jni.arrayAt(array).elements;
        // In an array of 2, index 2 or -1 stores nothing and leaves the exception Java would
        // raise. It does not count as an injected fault.
        if (index < 0 || static_cast<std::size_t>(index) >= elements.size()) {
            jni.setPending("java/lang/ArrayIndexOutOfBoundsException", std::to_string(index));
            return;
        }
        elements[static_cast<std::size_t>(index)] = value;
    }

    static jint JNICALL ThrowNew(JNIEnv* env, jclass type, const char* message) {
        FakeJni& jni = of(env);
        const std::string className = jni.classNameOf(type);
        jni.enter("ThrowNew", false, std::nullopt, callOn(type, className));
        if (className.empty())
            ADD_FAILURE() << "ThrowNew with a class that FindClass did not give";
        jni.setPending(className, message != nullptr ? message : "");
        return 0;
    }
};

void FakeJni::installFunctions(JNINativeInterface_& table) {
// MinGW's va_list is a pointer type with an attribute, which a template argument
// drops; the traps never read their arguments. Microsoft's compiler has no
// such warning, and no GCC pragmas (C4068).
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
#endif
// Traps go in first; assigned after the working functions, they would overwrite them.
#define FAKEJNI_SLOT(name) table.name = &Trap<decltype(table.name), kSlot_##name>::call;
#include "JniSlots.inc"
#undef FAKEJNI_SLOT
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    // A function added to Installed needs its own assignment here, or its slot keeps the trap.
    table.GetStringChars = &Installed::GetStringChars;
    table.GetStringLength = &Installed::GetStringLength;
    table.ReleaseStringChars = &Installed::ReleaseStringChars;
    table.NewString = &Installed::NewString;
    table.NewStringUTF = &Installed::NewStringUTF;
    table.ExceptionOccurred = &Installed::ExceptionOccurred;
    table.ExceptionDescribe = &Installed::ExceptionDescribe;
    table.ExceptionClear = &Installed::ExceptionClear;
    table.ExceptionCheck = &Installed::ExceptionCheck;
    table.FindClass = &Installed::FindClass;
    table.NewObjectArray = &Installed::NewObjectArray;
    table.SetObjectArrayElement = &Installed::SetObjectArrayElement;
    table.ThrowNew = &Installed::ThrowNew;
}
