#pragma once
// The data file of a project of several chains (chain/network_model.h).
//
// A project of one chain that discharges nowhere else is written exactly as the single chain's
// file is (chain/chain_data_file.h, today version 1.30), so that older programs open it. A
// network is written as version 1.50: the header line, the settings lines of the chain's file in
// the same order, then
//
//   管线数=N
//   管线i=NAME            (i = 1 … N; 管线1 is the main chain)
//   管线i接入=j,m          (chain j's manhole m receives it; empty: it ends at an outfall)
//   管线i管段数=n
//   i-k=record            (k = 1 … n, the segment's record as the chain's file writes it)
//
// GB18030 with CR LF, as the chain's file. Older programs refuse 1.50 as a version they do not
// know, so a network is never opened as a single chain that lost its branches. Reading takes
// every version: a file of one chain becomes a network of that chain, named "主线".
#include "chain/chain_data_file.h"
#include "chain/network_model.h"

#include <QString>
#include <QStringList>

namespace NetworkFileLimits {
inline constexpr int MaxChains = 300;
} // namespace NetworkFileLimits

// What a read gave: the settings, status, version and error text as the chain's file gives them
// (its `segments` stay empty), and the chains.
struct NetworkFileLoad {
  DetailFileLoad file;
  ChainNetwork network;
};

QStringList networkDataLines(const DetailFileSettings &settings, const ChainNetwork &network);
// Writes them whole and atomically in GB18030 with CR LF; throws AppError when the file cannot be
// written or the network has a problem() (nothing is written then).
void writeNetworkDataFile(const QString &path, const DetailFileSettings &settings,
                          const ChainNetwork &network);

NetworkFileLoad readNetworkDataLines(QStringList lines);

// The header names the network's version ("版本号1.50").
bool isNetworkDataHeader(const QString &header);
// What the window, which opens a single chain, says of a network file.
inline const QString NetworkFileInWindowText = QStringLiteral(
    "该文件是由多条管线组成的管网（数据文件版本号1.50），窗口中的室外详算只能打开单条管线；"
    "请用命令行 linsuan-cli network 计算、校核和输出SWMM模型。数据未载入！");
// Reads a file; one that cannot be read or decoded, or is larger than
// DetailFileLimits::MaxFileBytes, throws AppError naming it.
NetworkFileLoad readNetworkDataFile(const QString &path);
