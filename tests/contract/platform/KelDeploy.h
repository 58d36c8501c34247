// The deployment library as the platform promises it to the bridge: exactly
// the operations it may use, with their types and constness, and nothing
// more. The values of a request type are not promised, so the enumeration
// names none. Both classes are reached through their accessors only.
// Compiled against, never linked.
#pragma once

#include "KelWstring.h"

#include <map>

class KelDeployManagerSecurityManager {
public:
    static KelDeployManagerSecurityManager* instance();

    bool isBrokerEGReadAuthorized(KelWstring broker, KelWstring executionGroup, KelWstring user,
                                  KelWstring role);
    bool getDataAuthorization(const KelWstring& broker, const KelWstring& resource, bool read,
                              bool write, bool administer);

    KelDeployManagerSecurityManager() = delete;
    KelDeployManagerSecurityManager(const KelDeployManagerSecurityManager&) = delete;
    KelDeployManagerSecurityManager& operator=(const KelDeployManagerSecurityManager&) = delete;
    ~KelDeployManagerSecurityManager() = delete;
};

class KelDeployManagerCache {
public:
    enum webBypassRequestType : int {};

    static KelDeployManagerCache* getKelDeployManagerCache();

    void processWebByPassRequest(webBypassRequestType type, KelWstring first, KelWstring second,
                                 std::map<KelWstring, KelWstring>& answer, KelWstring third);

    KelDeployManagerCache() = delete;
    KelDeployManagerCache(const KelDeployManagerCache&) = delete;
    KelDeployManagerCache& operator=(const KelDeployManagerCache&) = delete;
    ~KelDeployManagerCache() = delete;
};
