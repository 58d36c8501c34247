// The deployment library: the security manager and the deployment manager
// cache.
#pragma once

#include "KelPlatform.h"
#include "KelWstring.h"

#include <map>

class KEL_DEPLOY_API KelDeployManagerSecurityManager {
public:
    // The process-wide security manager; never null.
    static KelDeployManagerSecurityManager* instance();

    bool isBrokerEGReadAuthorized(KelWstring broker, KelWstring executionGroup, KelWstring user,
                                  KelWstring role);
    bool getDataAuthorization(const KelWstring& broker, const KelWstring& resource, bool read,
                              bool write, bool administer);

private:
    KelDeployManagerSecurityManager();
    KelDeployManagerSecurityManager(const KelDeployManagerSecurityManager&) = delete;
    KelDeployManagerSecurityManager& operator=(const KelDeployManagerSecurityManager&) = delete;
};

class KEL_DEPLOY_API KelDeployManagerCache {
public:
    // Every int is a valid request type; what each asks is the cache's business.
    enum webBypassRequestType : int {};

    // The process-wide cache; never null.
    static KelDeployManagerCache* getKelDeployManagerCache();

    // Fills `answer`, which the caller made and destroys.
    void processWebByPassRequest(webBypassRequestType type, KelWstring first, KelWstring second,
                                 std::map<KelWstring, KelWstring>& answer, KelWstring third);

private:
    KelDeployManagerCache();
    KelDeployManagerCache(const KelDeployManagerCache&) = delete;
    KelDeployManagerCache& operator=(const KelDeployManagerCache&) = delete;
};
