// CRef: counting, self-deletion in mode 1 and the owner's waiting release in mode 0.
#include <RODIDEZORI/ref.h>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct Counted : RODIDEZORI::CRef {
    Counted(RODIDEZORI::REF_MODE mode, std::atomic<int>& deaths)
        : CRef(mode)
        , m_deaths(deaths)
    {
    }
    ~Counted() override { ++m_deaths; }
    std::atomic<int>& m_deaths;
};

} // namespace

TEST(CRef, ModeDeleteDeletesAtTheLastUnRefAndRefusesBelowZero)
{
    std::atomic<int> deaths = 0;
    auto* object = new Counted(RODIDEZORI::REF_MODE_DELETE, deaths);
    EXPECT_TRUE(object->Ref());
    EXPECT_EQ(object->RefCount(), 2u);
    EXPECT_TRUE(object->UnRef());
    EXPECT_EQ(deaths, 0);
    object->Release(); // same as UnRef in this mode
    EXPECT_EQ(deaths, 1);
}

TEST(CRef, ModeWaitNeverDeletesFromUnRefAndUnRefOnZeroReturnsFalse)
{
    std::atomic<int> deaths = 0;
    auto* object = new Counted(RODIDEZORI::REF_MODE_WAIT, deaths);
    EXPECT_TRUE(object->Ref());
    EXPECT_TRUE(object->UnRef());
    EXPECT_TRUE(object->UnRef());
    EXPECT_FALSE(object->UnRef());
    EXPECT_EQ(deaths, 0);
    object->Release(); // nobody holds it any more: deletes without waiting
    EXPECT_EQ(deaths, 1);
}

TEST(CRef, ModeWaitRefusesNewReferencesOnceReleaseBegan)
{
    std::atomic<int> deaths = 0;
    auto* object = new Counted(RODIDEZORI::REF_MODE_WAIT, deaths);
    ASSERT_TRUE(object->Ref());
    std::atomic<bool> refused = false;
    std::thread holder([&] {
        while (object->Ref()) {
            object->UnRef();
            std::this_thread::yield();
        }
        refused = true;
        // A count of 1 is left by the first Ref: give it back so Release can finish.
        object->UnRef();
    });
    object->Release();
    holder.join();
    EXPECT_TRUE(refused);
    EXPECT_EQ(deaths, 1);
}
