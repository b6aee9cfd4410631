#pragma once
// Blocks at 100 Hz with one analog channel for the data-module tests (10 s
// each unless told); block b's channel holds 1000 b + i at sample i, and each
// block has its folder blk<b> in `dir`.
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "support/TempDir.h"

#include <filesystem>
#include <string>

// One block numbered b of `points` samples at 100 Hz holding 1000 b + i.
inline COnlineBlock& AppendCountingBlock(CDataModule& module, const CTempDir& dir, int b, int points)
{
    COnlineBlock& block = module.GetBlockList().emplace_back();
    CAcquisitionSettings s;
    s.m_ain_settings.assign(1, CChannelUnitsSettings());
    s.m_analog_used = 1;
    s.SetSpeed(100.0);
    s.SetPointCount(points);
    block.GetAcquisitionSettings() = s;
    block.SetBlockNumber(b);
    block.CreateChannels();
    CSampleStore& samples = block.FindDataChannel(0)->GetSamplesForWriting();
    for (int i = 0; i < points; ++i)
        samples.push_back(static_cast<float>(1000 * b + i));
    const std::filesystem::path folder = dir.Path() / ("blk" + std::to_string(b));
    std::filesystem::create_directory(folder);
    block.SetWorkingFolder(wxString::FromUTF8(folder.string()));
    return block;
}

inline void AppendCountingBlocks(CDataModule& module, const CTempDir& dir, int count)
{
    for (int b = 0; b < count; ++b)
        AppendCountingBlock(module, dir, b, 1000);
}
