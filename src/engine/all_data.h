#pragma once
// TAllData: the main window's inputs and the intensity the window's driver found, the record the
// window and the outdoor detailed calculation still fill. It is never reset as a whole: each run
// overwrites what it reads or computes. It holds no flow: the design flow and what was sized
// are values the session keeps (CalcSession::lastSizing), and the sizing reads only its inputs
// from here.
#include <QString>

struct TAllData {
  QString Province;            // province (or municipality) name as shown in cbb_Province
  QString City;                // city name as shown in cbb_City
  double A_重现期 = 0;         // return period P, years
  double A_降雨历时 = 0;       // rainfall duration t, minutes
  double A_地面集水时间t1 = 0; // ground collection time t1, minutes
  double A_流量校正系数 = 0;   // flow correction factor k (dimensionless)
  double A_汇水面积 = 0;       // catchment area F, m²
  double A_综合径流系数 = 0;   // composite runoff coefficient ψ
  double A_管道数量 = 0;       // number n of parallel pipes or ditches
  QString A_管道材质;          // selected pipe material or ditch kind (an entry of cbb_Pipe)
  bool A_按内径计算 = false;   // pipes are sized with their inner diameter (chk_CalcByInner)
  double A_暴雨强度_LSha = 0;  // intensity q, L/(s·ha)
  double A_暴雨强度_MmMin = 0; // intensity i, mm/min
  double A_暴雨强度_MmH = 0;   // intensity i, mm/h
  double A_明沟宽_m = 0;       // ditch bottom width B, m
  double A_明沟水深_m = 0;     // ditch water depth h, m (result)
  double A_明沟流速_ms = 0;    // ditch velocity, m/s (result)
  double A_明沟粗糙系数 = 0;   // ditch roughness n (Manning)
  double A_明沟边坡系数 =
      0; // ditch side slope m (horizontal per vertical); 0 for rectangular ditches
  double A_明沟最大流量_ls = 0;  // ditch capacity at the found depth, L/s (result)
  double A_明沟最大流量_m3s = 0; // ditch capacity, m³/s
  double A_明沟最大流量_m3h = 0; // ditch capacity, m³/h (not filled)
  bool A_横管状态 = false;       // a sufficient outfall pipe (or ditch) was found
  double A_横管坡度 = 0;         // slope of the outfall pipe or ditch, ‰
  double A_横管流速_ms = 0;      // outfall pipe velocity, m/s
  double A_横管排水能力_ls = 0;  // outfall pipe capacity, L/s
  double A_横管排水能力_m3s = 0; // the same, m³/s
  double A_横管排水能力_m3h = 0; // the same, m³/h
  double A_横管管径 = 0;         // outfall pipe nominal diameter, mm
  double A_横管计算管径 = 0; // diameter used in the hydraulic calculation (inner or nominal), mm
  QString A_横管管径前缀;    // diameter prefix of the pipe material
  double A_悬吊管坡度 = 0;   // suspended pipe slope, ‰
                             // rather than an initial calculation (初算)
};
