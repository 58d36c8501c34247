// Every operation that the platform promises the bridge, with its exact type
// and constness. Compiled against our declarations of the platform and
// against the contract's: a set that drops or changes a promised operation
// fails to compile here, whatever the bridge happens to use.
#include "KelDeploy.h"
#include "KelSupport.h"
#include "KelWstring.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>

// Compiles only if `member` names a member of exactly the type `Type`; an
// overload of that type is picked out of several.
#define PROMISED(Type, member) static_assert(sizeof(static_cast<Type>(member)) != 0, #member)

namespace {

using Char =
    std::remove_const_t<std::remove_pointer_t<decltype(std::declval<const KelWstring&>().c_str())>>;
#if defined(_WIN32)
// Char comes from what c_str() returns, so these checks follow whichever declarations are
// included. The comparison is by type, not width: char16_t is also two bytes on Windows and would
// still fail.
static_assert(std::is_same_v<Char, wchar_t>, "the platform's characters are wchar_t on Windows");
#else
// Size and signedness are checked here, not identity, so char16_t and unsigned short both pass,
// while a four-byte wchar_t fails on its size.
static_assert(sizeof(Char) == 2 && std::is_unsigned_v<Char>,
              "the platform's characters are 16-bit units where wchar_t is wider");
#endif

// ---- the string library ------------------------------------------------------

static_assert(std::is_default_constructible_v<KelWstring>);
// A constructor has no address, so PROMISED cannot name it. The trait asks whether such a call
// compiles, which lets implicit conversions through: a length parameter of a wider unsigned type
// would pass too.
static_assert(std::is_constructible_v<KelWstring, const Char*, unsigned int>);
static_assert(std::is_constructible_v<KelWstring, const Char*>);
static_assert(std::is_copy_constructible_v<KelWstring>);
static_assert(std::is_destructible_v<KelWstring>);
// The cast sits inside sizeof and is never evaluated, so naming a member here needs no definition
// to link with. Return type, parameter and constness must all match; an operator= taking its
// argument by value would not.
PROMISED(KelWstring& (KelWstring::*)(const KelWstring&), &KelWstring::operator=);
PROMISED(bool (KelWstring::*)(const Char*) const, &KelWstring::equals);
PROMISED(const Char* (KelWstring::*)() const, &KelWstring::c_str);
PROMISED(unsigned int (KelWstring::*)() const, &KelWstring::length);
// Called as std::map calls its comparator, on const strings; the Answer map further down is keyed
// by KelWstring and needs this. The order it gives is not checked.
static_assert(std::is_same_v<std::invoke_result_t<const std::less<KelWstring>&, const KelWstring&,
                                                  const KelWstring&>,
                             bool>);

// ---- the support library: log and records ------------------------------------

static_assert(std::is_same_v<decltype(KelLog::iEffectiveLogFilter), KelLog::LogFilter>);
static_assert(std::is_same_v<decltype(KelLog::iDefaultLogSource), KelWstring>);
PROMISED(int (*)(const char*), &KelLog::writeEntry);
PROMISED(void (*)(const char*, int), &KelLog::writeExit);

using FastItem = KelLog::FastItem;
using MagicInsert = KelLog::FastItem::MagicInsert;
PROMISED(FastItem& (FastItem::*)(const bool&), &FastItem::operator<<);
// Without this overload a char pointer would still compile as an insert: it converts to bool, and
// the text would be taken as a truth value.
PROMISED(FastItem& (FastItem::*)(const char*), &FastItem::operator<<);
PROMISED(FastItem& (FastItem::*)(const KelWstring&), &FastItem::operator<<);
PROMISED(FastItem& (FastItem::*)(const MagicInsert*), &FastItem::operator<<);
static_assert(std::is_base_of_v<FastItem, KelLog::FastEntryItem>);
static_assert(std::is_base_of_v<FastItem, KelLog::FastExitItem>);
static_assert(std::is_base_of_v<FastItem, KelLog::FastTraceItem>);
static_assert(std::is_constructible_v<KelLog::FastEntryItem, const char*, int*, bool>);
static_assert(std::is_constructible_v<KelLog::FastExitItem, const char*, int, bool>);
static_assert(std::is_constructible_v<KelLog::FastTraceItem, const char*, int, bool>);

using Item = KelLog::Item;
PROMISED(Item& (Item::*)(const char*), &Item::operator<<);
PROMISED(Item& (Item::*)(int), &Item::operator<<);
PROMISED(Item& (Item::*)(std::uint64_t), &Item::operator<<);
PROMISED(Item& (Item::*)(const std::string&), &Item::operator<<);
static_assert(std::is_base_of_v<Item, KelLog::TraceItem>);
static_assert(std::is_base_of_v<Item, KelLog::ErrorItem>);
static_assert(std::is_base_of_v<Item, KelExceptionDetails>);
static_assert(std::is_constructible_v<KelLog::TraceItem, const char*, int>);
static_assert(std::is_constructible_v<KelLog::ErrorItem, const char*, int, const char*,
                                      const KelWstring&, int, int>);
static_assert(std::is_constructible_v<KelExceptionDetails, const char*, int, const char*,
                                      const KelWstring&, int, int>);

// Destroying an item through its base needs a virtual destructor there. The derived classes are
// asked separately, since a virtual base destructor does not stop a derived one from being
// private.
static_assert(std::has_virtual_destructor_v<Item>);
static_assert(std::has_virtual_destructor_v<FastItem>);
static_assert(std::is_destructible_v<KelLog::FastEntryItem>);
static_assert(std::is_destructible_v<KelLog::FastExitItem>);
static_assert(std::is_destructible_v<KelLog::FastTraceItem>);
static_assert(std::is_destructible_v<KelLog::TraceItem>);
static_assert(std::is_destructible_v<KelLog::ErrorItem>);
static_assert(std::is_destructible_v<KelExceptionDetails>);

// ---- the support library: exceptions and initialisation data -------------------

static_assert(std::is_constructible_v<KelRecoverableException, const KelExceptionDetails&,
                                      KelLog::Item::Type>);
static_assert(std::has_virtual_destructor_v<KelRecoverableException>);
// The type has no const, so throwSelf cannot be called on an exception caught by const reference.
PROMISED(void (KelRecoverableException::*)(), &KelRecoverableException::throwSelf);

static_assert(std::is_base_of_v<KelInitialisationDataBase, KelInitialisationData>);
static_assert(std::is_constructible_v<KelInitialisationData, const KelWstring&, bool, bool>);
static_assert(std::has_virtual_destructor_v<KelInitialisationData>);
// The third string is the one parameter the call can write to. The pointer type names the base
// because the member is declared there.
PROMISED(bool (KelInitialisationDataBase::*)(const KelWstring&, const KelWstring&, KelWstring&,
                                             bool, const KelWstring&) const,
         &KelInitialisationDataBase::getWebUserNameValue);

// ---- the deployment library ----------------------------------------------------

using SecurityManager = KelDeployManagerSecurityManager;
PROMISED(SecurityManager* (*)(), &SecurityManager::instance);
// Passing by value and by const reference are different function types with different mangled
// names, so these four strings must stay values while the next member keeps its references.
PROMISED(bool (SecurityManager::*)(KelWstring, KelWstring, KelWstring, KelWstring),
         &SecurityManager::isBrokerEGReadAuthorized);
PROMISED(bool (SecurityManager::*)(const KelWstring&, const KelWstring&, bool, bool, bool),
         &SecurityManager::getDataAuthorization);

using Cache = KelDeployManagerCache;
using Answer = std::map<KelWstring, KelWstring>;
PROMISED(Cache* (*)(), &Cache::getKelDeployManagerCache);
// Answer has to be this very map type, default comparator included, because a non-const reference
// binds to no converted copy.
PROMISED(void (Cache::*)(Cache::webBypassRequestType, KelWstring, KelWstring, Answer&, KelWstring),
         &Cache::processWebByPassRequest);

}  // namespace
