#pragma once

#include <cstdint>

namespace kes {

/// The operator or function of an expression node.
enum TKESDataOperator : std::uint8_t {
    // clang-format off
    doUNDEFINED,
    doEQ, doNE, doGT, doLT, doGE, doLE,
    doNOT, doAND, doOR,
    doIN, doNOTIN, doEXISTS, doBETWEEN, doNOTBETWEEN, doLIKE, doNOTLIKE, doISNULL, doISNOTNULL, doTRUE, doFALSE,
    doADD, doSUB, doMUL, doDIV,
    doCONCAT, doUPPER, doLOWER, doTRIM, doLTRIM, doRTRIM, doLENGTH, doPOS, doSUBSTRING,
    doSUM, doAVG, doMIN, doMAX, doCOUNT, doCOUNTALL,
    doSYSDATE, doCURRENT_DATE, doCURRENT_TIME, doTODATE, doTOSTRING, doEXTRACT,
    doCAST, doLASTAUTOINC, doMIMETOBIN, doROWNUM,
    doABS, doACOS, doASIN, doATAN, doCEIL, doCOS, doEXP, doFLOOR, doLOG, doPOWER, doRAND, doROUND, doSIGN, doSIN,
    doSQR, doSQRT,
    // clang-format on
};

}  // namespace kes
