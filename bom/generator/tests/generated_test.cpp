/*
 * Writes one export folder per edition, then loads and builds it twice through fresh sessions,
 * single level first and multi level second. Row counts outlive the inner loop so the two views
 * can be compared at the end.
 */
#include <gtest/gtest.h>

#include "bom/build.h"
#include "bom/generator.h"
#include "bom/thumbnails.h"
#include "testing/scratch.h"

using namespace bom;
using testing_support::Scratch;

// Generated folders of every edition build in both views, with their thumbnails, and hold what
// the generator promises: repeated parts, mirrored parts, products and hints.
TEST(Generator, FoldersOfEveryEditionBuild) {
    for (std::string edition : {"taldor", "velmora", "zephorn", ""}) {
        Scratch scratch;
        GeneratorOptions options;
        options.records = 1500;
        options.pictures = 6;
        options.pictureWidth = 64;
        options.pictureHeight = 48;
        options.customerId = edition;
        std::string error;
        // A failed ASSERT returns from the whole test, so the remaining editions are not tried.
        ASSERT_TRUE(generateExportFolder(scratch.path("export"), options, &error)) << error;

        size_t rows[2] = {};
        for (View view : {View::SingleLevel, View::MultiLevel}) {
            BomSession session;
            ThumbnailList thumbnails;
            session.folder = scratch.path("export");
            session.view = view;
            session.thumbnails = &thumbnails;
            ASSERT_TRUE(session.loadRecords(&error)) << error;
            // One line more than the 1500 requested records is expected.
            ASSERT_EQ(session.records.lines.size(), 1501u);
            BuildOutcome outcome = build(session, BuildEnvironment{});
            ASSERT_TRUE(outcome.ok) << edition << ": " << outcome.error;
            EXPECT_EQ(thumbnails.thumbnails().size(), 6u);
            // The comparison converts to 0 or 1, putting the single-level count in rows[0] and the
            // multi-level count in rows[1].
            rows[view == View::MultiLevel] = session.grid.rowCount();
            if (view == View::MultiLevel) {
                int mirrored = 0, products = 0, repeated = 0;
                for (size_t r = 0; r < session.grid.rowCount(); ++r) {
                    const Cells row = session.grid.row(r);
                    // Each bool adds 0 or 1, so these sums count matching rows; a weight cell
                    // containing "(" counts as repeated.
                    mirrored += row[FieldMirror] == "X";
                    products += isProductTail(row[kTagTailCell]);
                    repeated += contains(row[FieldPartWeight], "(");
                }
                EXPECT_GT(mirrored, 0);
                EXPECT_GT(products, 10);
                EXPECT_GT(repeated, 10);
                EXPECT_GT(session.header.hintCount, 0);
            }
        }
        // Both bounds are strict: equal counts in the two views fail, as does a multi-level grid
        // of 1500 rows.
        EXPECT_LT(rows[0], rows[1]);
        EXPECT_LT(rows[1], 1500u);
    }
}
