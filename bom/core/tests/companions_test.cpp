#include "bom/companions.h"

#include <gtest/gtest.h>

#include "myfunctions/settings.h"
#include "testing/scratch.h"

using namespace bom;
using testing_support::Scratch;

TEST(Companions, WorkingFolderViewersAndMultiBom) {
    Scratch scratch;
    EXPECT_EQ(bomWorkingFolder(), scratch.temp() / "-BOMtemp");
    EXPECT_FALSE(multiBomChosen());
    ASSERT_TRUE(MyFunctions::WriteRegBool("Tessa\\Struktonview", "MultiBOM", true));
    EXPECT_TRUE(multiBomChosen());
    ViewerPaths viewers = viewerPaths("/b");
    EXPECT_EQ(viewers.pictorama, "/b/pictorama.exe");
    EXPECT_EQ(viewers.solidscopeMirrored, "/b/SolidscopeM.exe");
    EXPECT_EQ(viewers.facetraViewer, "/b/facetraviewer.exe");
    EXPECT_EQ(picturePath("/b", "p 1"), "/b/p 1.jpg");
}
