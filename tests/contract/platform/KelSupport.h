// The support library as the platform promises it to the bridge: exactly the
// operations it may use, with their types and constness, and nothing more.
// The levels of the log filter and the values of an item's type are not
// promised, so the enumerations name none. Special members the platform does
// not promise are deleted. Compiled against, never linked.
#pragma once

#include "KelWstring.h"

#include <cstdint>
#include <string>

class KelLog {
public:
    // The fixed underlying type makes every int a valid value of the enumeration, so code can
    // convert a level with static_cast although none is named.
    enum LogFilter : int {};

    static LogFilter iEffectiveLogFilter;
    static KelWstring iDefaultLogSource;

    static int writeEntry(const char* function);
    static void writeExit(const char* function, int token);

    class Item {
    public:
        enum Type : int {};

        // Declaring this also removes the implicit default constructor, so a bare Item cannot be
        // created. The derived classes still compile because their constructors are only declared
        // here.
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;
        virtual ~Item();

        Item& operator<<(const char* text);
        Item& operator<<(int value);
        // A plain unsigned int converts equally well to int and to std::uint64_t, so such an
        // insert is ambiguous until the caller converts it.
        Item& operator<<(std::uint64_t value);
        Item& operator<<(const std::string& text);
    };

    class FastItem {
    public:
        // Left incomplete: pointers to it can be passed on, but not dereferenced.
        struct MagicInsert;

        FastItem(const FastItem&) = delete;
        FastItem& operator=(const FastItem&) = delete;
        virtual ~FastItem();

        // An int insert would also land here, 7 as true, since no overload takes numbers.
        FastItem& operator<<(const bool& value);
        FastItem& operator<<(const char* text);
        FastItem& operator<<(const KelWstring& text);
        FastItem& operator<<(const MagicInsert* end);
    };

    class FastEntryItem : public FastItem {
    public:
        // The entry item takes the address of a token where the exit and trace items take its
        // value.
        FastEntryItem(const char* function, int* token, bool fast);
        ~FastEntryItem() override;
    };

    class FastExitItem : public FastItem {
    public:
        FastExitItem(const char* function, int token, bool fast);
        ~FastExitItem() override;
    };

    class FastTraceItem : public FastItem {
    public:
        FastTraceItem(const char* function, int token, bool fast);
        ~FastTraceItem() override;
    };

    class TraceItem : public Item {
    public:
        TraceItem(const char* function, int token);
        ~TraceItem() override;
    };

    class ErrorItem : public Item {
    public:
        ErrorItem(const char* file, int line, const char* function, const KelWstring& source,
                  int message, int token);
        ~ErrorItem() override;
    };

    KelLog() = delete;
};

class KelExceptionDetails : public KelLog::Item {
public:
    KelExceptionDetails(const char* file, int line, const char* function, const KelWstring& source,
                        int message, int token);
    ~KelExceptionDetails() override;
};

class KelRecoverableException {
public:
    KelRecoverableException(const KelExceptionDetails& details, KelLog::Item::Type type);
    // With copying deleted, a throw expression cannot name an existing exception object; throwSelf
    // is the way to raise one.
    KelRecoverableException(const KelRecoverableException&) = delete;
    KelRecoverableException& operator=(const KelRecoverableException&) = delete;
    virtual ~KelRecoverableException();

    virtual void throwSelf();
};

class KelInitialisationDataBase {
public:
    KelInitialisationDataBase(const KelInitialisationDataBase&) = delete;
    KelInitialisationDataBase& operator=(const KelInitialisationDataBase&) = delete;

    bool getWebUserNameValue(const KelWstring& user, const KelWstring& key, KelWstring& value,
                             bool inherit, const KelWstring& fallback) const;

protected:
    // Protected and not virtual: deleting through a base pointer does not compile outside the
    // hierarchy, so an object is destroyed through the derived class, whose own destructor is
    // virtual.
    ~KelInitialisationDataBase();
};

class KelInitialisationData : public KelInitialisationDataBase {
public:
    KelInitialisationData(const KelWstring& section, bool readOnly, bool shared);
    virtual ~KelInitialisationData();
};
