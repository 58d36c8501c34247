// The local reference holder: one DeleteLocalRef for each reference it still
// holds when it goes, none for one it was moved from, released or given null.
#include "KelLocalRef.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A JNIEnv with DeleteLocalRef alone, which logs what it deletes.
struct DeletingEnv : JNIEnv {
    DeletingEnv() {
        table.DeleteLocalRef = [](JNIEnv* env, jobject reference) {
            static_cast<DeletingEnv*>(env)->deleted.push_back(reference);
        };
        functions = &table;
    }
    JNINativeInterface_ table{};
    std::vector<jobject> deleted;
};

jobject referenceNumbered(int n) {
    static char objects[4];
    return reinterpret_cast<jobject>(&objects[n]);
}

TEST(KelLocalRefTest, DeletesWhatItHoldsOnce) {
    DeletingEnv env;
    { const KelLocalRef<jobject> held(&env, referenceNumbered(0)); }
    EXPECT_EQ(env.deleted, std::vector<jobject>{referenceNumbered(0)});
}

TEST(KelLocalRefTest, AMovedFromHolderDeletesNothing) {
    DeletingEnv env;
    {
        KelLocalRef<jobject> first(&env, referenceNumbered(1));
        {
            const KelLocalRef<jobject> second(std::move(first));
            EXPECT_EQ(second.get(), referenceNumbered(1));
            EXPECT_EQ(first.get(), nullptr);
        }
        EXPECT_EQ(env.deleted, std::vector<jobject>{referenceNumbered(1)});
    }
    EXPECT_EQ(env.deleted, std::vector<jobject>{referenceNumbered(1)});
}

TEST(KelLocalRefTest, AReleasedOrNullReferenceIsNotDeleted) {
    DeletingEnv env;
    {
        KelLocalRef<jobject> released(&env, referenceNumbered(2));
        EXPECT_EQ(released.release(), referenceNumbered(2));
        const KelLocalRef<jobject> none(&env, nullptr);
    }
    EXPECT_TRUE(env.deleted.empty());
}

}  // namespace
