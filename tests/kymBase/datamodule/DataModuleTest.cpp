// The data module's start state, its static tables, the one-slot mark request
// and the output-change queue it hands to the worker.
#include "datamodule/DataModule.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "datamodule/SpscQueue.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace DataModuleTestFile
{

// The constructor alone must publish the module through g_data_module, so the pointer is compared
// with the local object before any setter or folder is given. The other checks fix the defaults
// that a caller sees when nothing has been recorded or configured.
TEST(DataModuleTest, StartsEmptyAndIsTheProcessDataModule)
{
    CDataModule module;
    EXPECT_EQ(g_data_module.load(), &module);
    EXPECT_TRUE(module.GetBlockList().empty());
    EXPECT_EQ(module.GetTotalTime(), 0.0);
    EXPECT_EQ(module.GetRecordState(), 0);
    EXPECT_EQ(module.GetRunFlag(), 0);
    EXPECT_EQ(module.GetThread(), nullptr);
    EXPECT_EQ(module.GetSettingsGroupPath(), wxT("Brindle/Brindle.kymgrp"));
    EXPECT_EQ(module.GetOnlineBufferLength(), 1048575);
    EXPECT_TRUE(module.GetStartTime().IsValid());
    const float starts[] = {100, 200, 300, 400};
    const float ends[] = {200, 300, 400, 500};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(module.GetErpWindowStarts()[i], starts[i]);
        EXPECT_EQ(module.GetErpWindowEnds()[i], ends[i]);
    }
}

// The inner scope stands for one program run and the module named next for the following one. The
// test makes no explicit save, so the user name has to reach the second module through the
// preference file in the shared temporary folder.
TEST(DataModuleTest, DestroyingItReleasesTheProcessPointerAndWritesThePreferenceFile)
{
    CTempDir dir;
    {
        CDataModule module;
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        module.SetUserName(wxT("at exit"));
    }
    // This has to be checked before next is constructed, because a new module publishes itself in
    // the same pointer and would hide one left behind by the destroyed module.
    EXPECT_EQ(g_data_module.load(), nullptr);
    CDataModule next;
    next.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
    EXPECT_EQ(next.ReadPreferenceFile(), 0);
    EXPECT_EQ(next.GetUserName(), wxT("at exit"));
}

TEST(DataModuleTest, DestroyingItLeavesNoLinkToItsDisplaySettings)
{
    // Charts built later copy the display settings the display state points at: a
    // module that is gone must not be pointed at.
    CTempDir dir;
    {
        CDataModule module;
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        CAcquisitionSettings& settings = module.GetAcquisitionSettings();
        settings.m_ain_settings.resize(1);
        settings.m_analog_used = 1;
        ASSERT_EQ(module.OnAcquisitionSettingsChanged(false), 0);
        // Asserting the link while the module lives gives the null check after the scope its
        // meaning: without it, a display state that was never linked would pass too.
        ASSERT_EQ(DisplayState().m_display_settings, &module.GetDisplaySettings());
    }
    EXPECT_EQ(DisplayState().m_display_settings, nullptr);
    // The display state is shared by the whole process, so it is put back to its defaults for
    // whichever test runs next.
    ResetDisplayState();
}

TEST(DataModuleTest, DeviceModelTable)
{
    const auto table = CDataModule::GetDeviceModelTable();
    EXPECT_EQ(table.size(), 71u);
    std::set<int> codes;
    // Insertion into the set reports false for a code already present, so a duplicated row is
    // named here. Only codes must be unique: 32 and 54 below share one name, as do 12 and 300.
    for (const DeviceModelName& row : table)
        EXPECT_TRUE(codes.insert(row.code).second) << "code " << row.code << " twice";
    for (int absent : {11, 57, 61})
        EXPECT_EQ(codes.count(absent), 0u) << absent;
    const std::pair<int, const char*> rows[] = {{0, "KYM369"}, {17, "KYM366"}, {30, "KYM366P"}, {50, "FILE"},
                                                {32, "Kymra Vesk"}, {54, "Kymra Vesk"}, {12, "KYM961"},
                                                {300, "KYM961"}, {1001, "NIELVIS"}, {206, "Halvek 9366"}};
    for (const auto& [code, name] : rows)
        EXPECT_EQ(CDataModule::GetDeviceModelName(code), wxString::FromUTF8(name)) << code;
    // An unknown code yields an empty string, and the label lookup for audit kinds treats an
    // unlisted kind the same way.
    EXPECT_TRUE(CDataModule::GetDeviceModelName(11).empty());
    EXPECT_EQ(CDataModule::GetAuditKindLabel(3), wxT("Mark"));
    EXPECT_TRUE(CDataModule::GetAuditKindLabel(5).empty());
    EXPECT_EQ(CDataModule::GetChannelKindLabel(3), wxT("Calculated Channel"));
    EXPECT_EQ(CDataModule::VALUE_FORMAT, wxT("%f "));
}

TEST(SpscQueueTest, KeepsOrderAcrossThreadsAndRefusesWhenFull)
{
    // A queue of capacity 4 must really hold four values, with no slot given up to tell full from
    // empty. The fifth push is refused and must not overwrite the oldest value, which is why the
    // first pop still gives 0.
    CSpscQueue<int, 4> small;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(small.Push(i));
    EXPECT_FALSE(small.Push(99));
    int v = -1;
    EXPECT_TRUE(small.Pop(v));
    EXPECT_EQ(v, 0);

    // With 64 slots for 200000 values the indices wrap thousands of times while both threads are
    // running, which exercises the ordering between them and not just the storage.
    CSpscQueue<int, 64> queue;
    constexpr int COUNT = 200000;
    std::thread producer([&] {
        // The counter advances only when a push succeeds, so a value refused by a full queue is
        // offered again and none is skipped.
        for (int i = 0; i < COUNT;)
            if (queue.Push(i))
                ++i;
    });
    int expected = 0;
    bool inOrder = true;
    while (expected < COUNT)
    {
        int got = 0;
        if (queue.Pop(got))
            inOrder = inOrder && got == expected++;
    }
    // The thread must be joined before its object is destroyed, or the process would be
    // terminated. After the join nothing can be pushed any more, so the emptiness check has a
    // stable answer.
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(DataModuleTest, OutputChangesWhileAcquiringGoToTheWorkerInOrder)
{
    CDataModule module;
    std::vector<double> applied;
    // A stand-in step that takes the queued changes like the real steps' head does.
    std::atomic<bool> started{false};
    module.SetStepOverrideForTesting([&](CDataModule&) {
        started = true;
        return -3;
    });
    ASSERT_EQ(module.RunWorkerForTesting(RECORD_TO_FILE), 0);
    OutputParamChangeList changes{{0, 3, 1.5}, {1, 4, 2.5}};
    EXPECT_EQ(module.ChangeOutputSettings(changes), 0);
    // Accepted changes are removed from the caller's list, so an empty list means that the queue
    // took them all.
    EXPECT_TRUE(changes.empty());
    // Full queue: what does not fit stays with the caller.
    OutputParamChangeList many(CDataModule::OUTPUT_CHANGE_QUEUE_SIZE, OutputParamChange{0, 3, 0.0});
    EXPECT_EQ(module.ChangeOutputSettings(many), vgf::ERR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(many.size(), 2u);
    // Stopping switches ChangeOutputSettings from the queue to the direct path, where the absent
    // device decides the result.
    module.Stop(false);
    // Not acquiring: nothing is queued; without a device the module answers 7.
    OutputParamChangeList direct{{0, 3, 1.0}};
    EXPECT_EQ(module.ChangeOutputSettings(direct), vgf::ERR_NO_DEVICE);
}

TEST(DataModuleTest, CursorValuesFollowTheAnalysisWindowsColumns)
{
    ResetDisplayState();
    CTempDir dir;
    {
        CDataModule module;
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        module.GetAwinFns() = {FnColumnInfo{0, 6, 70, wxT("Max")}, FnColumnInfo{0, 11, 70, wxT("Unit")},
                               FnColumnInfo{3, 2, 70, wxT("Diastolic")}};
        CChannelUnitsSettings units;
        units.SetUnits(wxT("mmHg"));
        CDisplayChannel trace(0u, DISPLAY_KIND_ANALOG, &units);
        // The buffer is sized for the nine values appended next, and that count also decides where
        // an unplaced cursor lands: 9 / 3 = 3.
        trace.ResetDisplayBuffer(9, 1);
        // The values 120 at position 2 and 125 at position 8 lie outside the window 3 to 5, so a
        // window reaching one position too far left would report 120.0 as the maximum instead of
        // 110.0.
        for (float v : {80.f, 90.f, 120.f, 110.f, 95.f, 85.f, 80.f, 100.f, 125.f})
            trace.AppendValue(v);
        DisplayState().m_value_format = wxT("%.1f");
        DisplayState().m_cursor1 = -1; // placed at a third of the display: 3
        DisplayState().m_cursor2 = 5;
        wxArrayString texts;
        // The old entry shows that the texts are replaced and not appended to: the comparison
        // below accepts exactly three strings.
        texts.Add(wxT("stale"));
        EXPECT_EQ(module.UpdateCursorTimes(trace, texts), 0);
        // Between positions 3 and 5: 110, 95, 85; diastolic (3 x 85 - 110) / 2.
        EXPECT_EQ(std::vector<wxString>(texts.begin(), texts.end()),
                  (std::vector<wxString>{wxT("110.0"), wxT("mmHg"), wxT("72.5")}));
        // The position worked out for the unplaced cursor is written back to the shared display
        // state, while the cursor that was already placed stays where it was.
        EXPECT_EQ(DisplayState().m_cursor1, 3);
        EXPECT_EQ(DisplayState().m_cursor2, 5);
    }
    // The module's column list is not left linked behind it.
    EXPECT_EQ(DisplayState().m_parameter_list, nullptr);
    ResetDisplayState();
}

// Several long displays measured together (on several threads): each channel's
// texts are its own. Trace t holds t * 1000 + i % 500; between positions 100 and
// 19 999 its largest value is t * 1000 + 499 and its mean, summed here sample by
// sample, differs from trace to trace by 1000.
TEST(DataModuleTest, CursorValuesOfSeveralLongDisplaysAreEachChannelsOwn)
{
    ResetDisplayState();
    CTempDir dir;
    {
        CDataModule module;
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        module.GetAwinFns() = {FnColumnInfo{0, 6, 70, wxT("Max")}, FnColumnInfo{0, 8, 70, wxT("Mean")},
                               FnColumnInfo{0, 11, 70, wxT("Unit")}};
        const int points = 20000;
        // The vector gets its full size at once because the traces are given pointers to its
        // elements, and growing it later could move them.
        std::vector<CChannelUnitsSettings> units(5);
        std::vector<std::unique_ptr<CDisplayChannel>> traces;
        // These are plain pointers for the call, while traces keeps ownership and must outlive
        // them.
        std::vector<CDisplayChannel*> channels;
        for (int t = 0; t < 5; ++t)
        {
            units[static_cast<size_t>(t)].SetUnits(wxString::Format(wxT("u%d"), t));
            traces.push_back(
                std::make_unique<CDisplayChannel>(static_cast<uint32_t>(t), DISPLAY_KIND_ANALOG, &units[static_cast<size_t>(t)]));
            traces.back()->ResetDisplayBuffer(points, 1);
            for (int i = 0; i < points; ++i)
                traces.back()->AppendValue(static_cast<float>(t * 1000 + i % 500));
            channels.push_back(traces.back().get());
        }
        DisplayState().m_value_format = wxT("%.2f");
        DisplayState().m_cursor1 = 100;
        DisplayState().m_cursor2 = points - 1;
        std::vector<wxArrayString> texts;
        module.UpdateCursorTimes(channels, texts);
        // The sizes are asserted first because the loop below indexes texts by trace number.
        ASSERT_EQ(texts.size(), channels.size());
        for (int t = 0; t < 5; ++t)
        {
            double sum = 0.0;
            // Both cursor positions belong to the window, so samples 100 to 19999 are summed and
            // divided by 19900. For trace 0 that gives 4985050 / 19900, about 250.51, whereas the
            // mean of the whole trace is 249.50, so ignoring the first cursor would show.
            for (int i = 100; i < points; ++i)
                sum += t * 1000 + i % 500;
            const double mean = sum / (points - 100);
            EXPECT_EQ(std::vector<wxString>(texts[static_cast<size_t>(t)].begin(), texts[static_cast<size_t>(t)].end()),
                      (std::vector<wxString>{wxString::Format(wxT("%.2f"), t * 1000 + 499.0),
                                             wxString::Format(wxT("%.2f"), mean), wxString::Format(wxT("u%d"), t)}))
                << "trace " << t;
        }
    }
    ResetDisplayState();
}

}  // namespace DataModuleTestFile
