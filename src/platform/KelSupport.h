// The support library: trace and error records (KelLog), exception records
// and initialisation data.
#pragma once

#include "KelPlatform.h"
#include "KelRules.h"
#include "KelWstring.h"

#include <cstdint>
#include <string>

class KEL_SUPPORT_API KelLog {
public:
    // A record under construction; its layout is the library's own.
    class Record;

    // Levels of the effective log filter; kTrace and above open the trace gate.
    // The names are the stand-ins' own: the platform promises the type alone.
    enum LogFilter : int {
        kOff = 0,
        kError = 1,
        kWarning = 2,
        kTrace = kelrules::kTraceGateLevel,
        kDebug = kTrace + 1
    };

    static LogFilter iEffectiveLogFilter;
    static KelWstring iDefaultLogSource;

    static int writeEntry(const char* function);
    static void writeExit(const char* function, int token);

    // A record built from typed inserts; written when it is destroyed.
    class KEL_SUPPORT_API Item {
    public:
        // The stand-ins' names of the type values; the platform promises none.
        enum Type : int { kInformation = 1, kWarning = 2, kTrace = 3, kError = 4 };

        virtual ~Item();
        Item& operator<<(const char* text);
        Item& operator<<(int value);
        Item& operator<<(std::uint64_t value);
        Item& operator<<(const std::string& text);

    protected:
        explicit Item(Record* record);
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;

        Record* iRecord;
    };

    // A trace record of the fast kind; its last insert is a null MagicInsert
    // pointer, the end marker.
    class KEL_SUPPORT_API FastItem {
    public:
        struct MagicInsert;

        virtual ~FastItem();
        FastItem& operator<<(const bool& value);
        FastItem& operator<<(const char* text);
        FastItem& operator<<(const KelWstring& text);
        FastItem& operator<<(const MagicInsert* end);

    protected:
        explicit FastItem(Record* record);
        FastItem(const FastItem&) = delete;
        FastItem& operator=(const FastItem&) = delete;

        Record* iRecord;
    };

    class KEL_SUPPORT_API FastEntryItem : public FastItem {
    public:
        // Hands out a new trace token through `token`.
        FastEntryItem(const char* function, int* token, bool fast);
        ~FastEntryItem() override;
    };

    class KEL_SUPPORT_API FastExitItem : public FastItem {
    public:
        FastExitItem(const char* function, int token, bool fast);
        ~FastExitItem() override;
    };

    class KEL_SUPPORT_API FastTraceItem : public FastItem {
    public:
        FastTraceItem(const char* function, int token, bool fast);
        ~FastTraceItem() override;
    };

    class KEL_SUPPORT_API TraceItem : public Item {
    public:
        TraceItem(const char* function, int token);
        ~TraceItem() override;
    };

    class KEL_SUPPORT_API ErrorItem : public Item {
    public:
        ErrorItem(const char* file, int line, const char* function, const KelWstring& source,
                  int message, int token);
        ~ErrorItem() override;
    };
};

// The record of a failure: where it was raised, by whom, and its inserts.
class KEL_SUPPORT_API KelExceptionDetails : public KelLog::Item {
public:
    KelExceptionDetails(const char* file, int line, const char* function, const KelWstring& source,
                        int message, int token);
    ~KelExceptionDetails() override;

private:
    friend class KelRecoverableException;
};

class KEL_SUPPORT_API KelRecoverableException {
public:
    KelRecoverableException(const KelExceptionDetails& details, KelLog::Item::Type type);
    KelRecoverableException(const KelRecoverableException& other);
    virtual ~KelRecoverableException();

    // Throws a copy of this exception; does not return.
    virtual void throwSelf();

    // What the exception was built with, for whoever reports it. The read-back
    // is the stand-ins' own, beyond what the platform promises: tests and the
    // read-back failure message use it, nothing else of the library.
    const char* file() const;
    int line() const;
    const char* function() const;
    int messageNumber() const;
    KelLog::Item::Type type() const;
    // The text inserts, in order, each as UTF-8, joined by single spaces.
    const char* text() const;

private:
    KelRecoverableException& operator=(const KelRecoverableException&) = delete;

    // Microsoft's compiler warns that these members of an exported class have
    // no DLL interface (C4251). The exception is thrown in one DLL and copied
    // and caught in another by design: the platform and its users are built
    // by one compiler with one runtime, which is what lets std::string cross.
#if defined(_MSC_VER)
#pragma warning(push)
#pragma warning(disable : 4251)
#endif
    std::string iFile;
    int iLine;
    std::string iFunction;
    int iMessage;
    KelLog::Item::Type iType;
    std::string iText;
#if defined(_MSC_VER)
#pragma warning(pop)
#endif
};

class KEL_SUPPORT_API KelInitialisationDataBase {
public:
    virtual ~KelInitialisationDataBase();

    // Whether `user` has an entry; when it has, `value` receives its `key`.
    bool getWebUserNameValue(const KelWstring& user, const KelWstring& key, KelWstring& value,
                             bool inherit, const KelWstring& fallback) const;

protected:
    explicit KelInitialisationDataBase(const KelWstring& section);
    KelInitialisationDataBase(const KelInitialisationDataBase&) = delete;
    KelInitialisationDataBase& operator=(const KelInitialisationDataBase&) = delete;

private:
    KelWstring iSection;
};

class KEL_SUPPORT_API KelInitialisationData : public KelInitialisationDataBase {
public:
    KelInitialisationData(const KelWstring& section, bool readOnly, bool shared);
    ~KelInitialisationData() override;
};
