/* The Visual C++ runtime's <vcruntime_exception.h>: std::exception and the
   exceptions of the language support library, with the runtime's layout and
   decorated names. The message copy lives in VCRUNTIME140's
   __std_exception_* functions, so an exception thrown in one module is read
   and freed in another. */
#pragma once
#include <eh.h>
#include <vcruntime.h>
#ifdef __cplusplus

#pragma pack(push, _CRT_PACKING)
extern "C" {
struct __std_exception_data {
    char const* _What;
    bool _DoFree;
};
_VCRTIMP void __cdecl __std_exception_copy(__std_exception_data const* _From,
                                           __std_exception_data* _To);
_VCRTIMP void __cdecl __std_exception_destroy(__std_exception_data* _Data);
}

namespace std {
class exception {
public:
    exception() noexcept : _Data() {}
    explicit exception(char const* const _Message) noexcept : _Data() {
        __std_exception_data const _Copied = {_Message, true};
        __std_exception_copy(&_Copied, &_Data);
    }
    /* A literal: kept as it is, never freed. */
    exception(char const* const _Message, int) noexcept : _Data() { _Data._What = _Message; }
    exception(exception const& _Other) noexcept : _Data() {
        __std_exception_copy(&_Other._Data, &_Data);
    }
    exception& operator=(exception const& _Other) noexcept {
        if (this != &_Other) {
            __std_exception_destroy(&_Data);
            __std_exception_copy(&_Other._Data, &_Data);
        }
        return *this;
    }
    virtual ~exception() noexcept { __std_exception_destroy(&_Data); }
    _NODISCARD virtual char const* what() const {
        return _Data._What != nullptr ? _Data._What : "Unknown exception";
    }

private:
    __std_exception_data _Data;
};

class bad_exception : public exception {
public:
    bad_exception() noexcept : exception("bad exception", 1) {}
};

class bad_alloc : public exception {
public:
    bad_alloc() noexcept : exception("bad allocation", 1) {}

private:
    friend class bad_array_new_length;
    bad_alloc(char const* const _Message) noexcept : exception(_Message, 1) {}
};

class bad_array_new_length : public bad_alloc {
public:
    bad_array_new_length() noexcept : bad_alloc("bad array new length") {}
};

/* VCRUNTIME140's __std_exception_* read and write the message and whether it
   is owned, in this order, and the STL's exceptions (<stdexcept>,
   <system_error>) derive from exception as the runtime lays it out: its
   virtual table, then that pair. */
static_assert(__builtin_offsetof(__std_exception_data, _DoFree) == sizeof(void*) &&
                  sizeof(__std_exception_data) == 2 * sizeof(void*),
              "__std_exception_data as VCRUNTIME140 reads it");
static_assert(sizeof(exception) == 3 * sizeof(void*) && alignof(exception) == alignof(void*),
              "std::exception as the runtime lays it out");
}  // namespace std
#pragma pack(pop)
#endif
