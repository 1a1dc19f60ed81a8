// Checks our VST2 ABI declarations against fst, an independent transcription of the same ABI.
// Where both give a value they must agree; where fst only has a placeholder, ours must carry the
// real value (a wrong audioMasterIOChanged, for one, silently breaks latency reporting).

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

// fst marks its guesses deprecated and, for GCC and clang, prints #warning notes about its open
// questions; neither matters here, so it is read with both switched off.
#define FST_DONT_DEPRECATE_UNKNOWN 1
#pragma push_macro("__GNUC__")
#pragma push_macro("__clang__")
#undef __GNUC__
#undef __clang__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
namespace fst
{
#include <pluginterfaces/fst/fst.h>
// kVstVersion is a macro. It is captured here as a namespaced constant before the #undef below
// clears it, so the second header can define it again.
constexpr long long VERSION = kVstVersion;
} // namespace fst
#pragma GCC diagnostic pop
#pragma pop_macro("__clang__")
#pragma pop_macro("__GNUC__")
#undef kVstVersion
#undef VSTCALLBACK

// Included the way JUCE's wrapper includes them: inside a namespace.
namespace ours
{
#include "pluginterfaces/vst2.x/aeffect.h"
#include "pluginterfaces/vst2.x/aeffectx.h"
// The same capture for the second header, so both versions can be compared as ours::VERSION and
// fst::VERSION.
constexpr long long VERSION = kVstVersion;
} // namespace ours

namespace
{
// fst numbers the values it does not know 100000 plus the line of its header.
bool isFstPlaceholder (long long value)
{
    return value >= 100000 && value < 200000;
}

// One name with the value each header gives it. Both values are widened to long long so that
// enumerators and integers of different types compare as numbers.
struct ConstantPair
{
    const char* name;
    long long ours;
    long long fst;
};

// Like ConstantPair, but also carries the value the ABI really uses, given in the table itself.
struct RealConstant
{
    const char* name;
    long long ours;
    long long fst;
    long long real;
};

// The name is stringized for the failure message. Naming a constant that either namespace lacks
// stops the build rather than the test.
#define SAME(n) ConstantPair { #n, (long long) ours::n, (long long) fst::n }
// The third value is the real one written beside the name in REAL_CONSTANTS.
#define REAL(n, v) RealConstant { #n, (long long) ours::n, (long long) fst::n, (long long) (v) }

// Constants both headers define and must agree on. The last two entries are written out by hand:
// fst spells the surround category kPlugSurroundFx, and the version comes from the VERSION
// constants captured above.
const std::vector<ConstantPair> SHARED_CONSTANTS {
    SAME (audioMasterAutomate),
    SAME (audioMasterBeginEdit),
    SAME (audioMasterCanDo),
    SAME (audioMasterCurrentId),
    SAME (audioMasterEndEdit),
    SAME (audioMasterGetBlockSize),
    SAME (audioMasterGetCurrentProcessLevel),
    SAME (audioMasterGetProductString),
    SAME (audioMasterGetSampleRate),
    SAME (audioMasterGetTime),
    SAME (audioMasterGetVendorString),
    SAME (audioMasterGetVendorVersion),
    SAME (audioMasterProcessEvents),
    SAME (audioMasterSizeWindow),
    SAME (audioMasterTempoAt),
    SAME (audioMasterVersion),
    SAME (audioMasterWantMidi),
    SAME (effCanBeAutomated),
    SAME (effCanDo),
    SAME (effClose),
    SAME (effEditClose),
    SAME (effEditGetRect),
    SAME (effEditIdle),
    SAME (effEditOpen),
    SAME (effFlagsCanDoubleReplacing),
    SAME (effFlagsCanReplacing),
    SAME (effFlagsHasEditor),
    SAME (effFlagsIsSynth),
    SAME (effFlagsNoSoundInStop),
    SAME (effFlagsProgramChunks),
    SAME (effGetChunk),
    SAME (effGetCurrentMidiProgram),
    SAME (effGetEffectName),
    SAME (effGetInputProperties),
    SAME (effGetOutputProperties),
    SAME (effGetParamDisplay),
    SAME (effGetParamLabel),
    SAME (effGetParamName),
    SAME (effGetPlugCategory),
    SAME (effGetProductString),
    SAME (effGetProgram),
    SAME (effGetProgramName),
    SAME (effGetProgramNameIndexed),
    SAME (effGetSpeakerArrangement),
    SAME (effGetVendorString),
    SAME (effGetVendorVersion),
    SAME (effGetVstVersion),
    SAME (effIdentify),
    SAME (effMainsChanged),
    SAME (effOpen),
    SAME (effProcessEvents),
    SAME (effSetBlockSize),
    SAME (effSetChunk),
    SAME (effSetProcessPrecision),
    SAME (effSetProgram),
    SAME (effSetProgramName),
    SAME (effSetSampleRate),
    SAME (effSetSpeakerArrangement),
    SAME (effSetTotalSampleToProcess),
    SAME (effShellGetNextPlugin),
    SAME (effStartProcess),
    SAME (effStopProcess),
    SAME (effString2Parameter),
    SAME (effVendorSpecific),
    SAME (kEffectMagic),
    SAME (kPlugCategAnalysis),
    SAME (kPlugCategEffect),
    SAME (kPlugCategGenerator),
    SAME (kPlugCategMastering),
    SAME (kPlugCategMaxCount),
    SAME (kPlugCategOfflineProcess),
    SAME (kPlugCategRestoration),
    SAME (kPlugCategRoomFx),
    SAME (kPlugCategShell),
    SAME (kPlugCategSpacializer),
    SAME (kPlugCategSynth),
    SAME (kPlugCategUnknown),
    SAME (kSpeakerArr102),
    SAME (kSpeakerArrEmpty),
    SAME (kSpeakerArrMono),
    SAME (kSpeakerArrStereo),
    SAME (kSpeakerArrUserDefined),
    SAME (kSpeakerL),
    SAME (kSpeakerM),
    SAME (kSpeakerR),
    SAME (kVstAutomationUnsupported),
    SAME (kVstBarsValid),
    SAME (kVstClockValid),
    SAME (kVstCyclePosValid),
    SAME (kVstMaxLabelLen),
    SAME (kVstMaxParamStrLen),
    SAME (kVstMaxShortLabelLen),
    SAME (kVstMidiType),
    SAME (kVstNanosValid),
    SAME (kVstPpqPosValid),
    SAME (kVstProcessLevelOffline),
    SAME (kVstProcessLevelRealtime),
    SAME (kVstProcessLevelUnknown),
    SAME (kVstProcessPrecision32),
    SAME (kVstProcessPrecision64),
    SAME (kVstSmpteValid),
    SAME (kVstSysExType),
    SAME (kVstTempoValid),
    SAME (kVstTimeSigValid),
    SAME (kVstTransportChanged),
    SAME (kVstTransportCycleActive),
    SAME (kVstTransportPlaying),
    SAME (kVstTransportRecording),
    ConstantPair { "kPlugCategSurroundFx", (long long) ours::kPlugCategSurroundFx, (long long) fst::kPlugSurroundFx },
    ConstantPair { "kVstVersion", ours::VERSION, fst::VERSION },
};

// fst leaves these as placeholders (or as 0 for flags); the wrapper and hosts need the real ones.
const std::vector<RealConstant> REAL_CONSTANTS {
    REAL (audioMasterCloseFileSelector, 46),
    REAL (audioMasterCloseWindow, 40),
    REAL (audioMasterEditFile, 47),
    REAL (audioMasterGetAutomationState, 24),
    REAL (audioMasterGetChunkFile, 48),
    REAL (audioMasterGetDirectory, 41),
    REAL (audioMasterGetInputLatency, 18),
    REAL (audioMasterGetInputSpeakerArrangement, 49),
    REAL (audioMasterGetLanguage, 38),
    REAL (audioMasterGetNextPlug, 21),
    REAL (audioMasterGetNumAutomatableParameters, 11),
    REAL (audioMasterGetOutputLatency, 19),
    REAL (audioMasterGetOutputSpeakerArrangement, 31),
    REAL (audioMasterGetParameterQuantization, 12),
    REAL (audioMasterGetPreviousPlug, 20),
    REAL (audioMasterIOChanged, 13),
    REAL (audioMasterIdle, 3),
    REAL (audioMasterNeedIdle, 14),
    REAL (audioMasterOfflineGetCurrentMetaPass, 29),
    REAL (audioMasterOfflineGetCurrentPass, 28),
    REAL (audioMasterOfflineRead, 26),
    REAL (audioMasterOfflineStart, 25),
    REAL (audioMasterOfflineWrite, 27),
    REAL (audioMasterOpenFileSelector, 45),
    REAL (audioMasterOpenWindow, 39),
    REAL (audioMasterPinConnected, 4),
    REAL (audioMasterSetIcon, 36),
    REAL (audioMasterSetOutputSampleRate, 30),
    REAL (audioMasterSetTime, 9),
    REAL (audioMasterUpdateDisplay, 42),
    REAL (audioMasterVendorSpecific, 35),
    REAL (audioMasterWillReplaceOrAccumulate, 22),
    REAL (effBeginSetProgram, 67),
    REAL (effConnectInput, 31),
    REAL (effConnectOutput, 32),
    REAL (effEditDraw, 16),
    REAL (effEditMouse, 17),
    REAL (effEditSleep, 21),
    REAL (effEditTop, 20),
    REAL (effEndSetProgram, 68),
    REAL (effGetNumMidiInputChannels, 78),
    REAL (effGetNumMidiOutputChannels, 79),
    REAL (effGetTailSize, 52),
    REAL (effIdle, 53),
    REAL (effKeysRequired, 57),
    REAL (effSetBypass, 44),
    REAL (kSpeakerArr30Cine, 6),
    REAL (kSpeakerArr30Music, 7),
    REAL (kSpeakerArr31Cine, 8),
    REAL (kSpeakerArr31Music, 9),
    REAL (kSpeakerArr40Cine, 10),
    REAL (kSpeakerArr40Music, 11),
    REAL (kSpeakerArr41Cine, 12),
    REAL (kSpeakerArr41Music, 13),
    REAL (kSpeakerArr50, 14),
    REAL (kSpeakerArr51, 15),
    REAL (kSpeakerArr60Cine, 16),
    REAL (kSpeakerArr60Music, 17),
    REAL (kSpeakerArr61Cine, 18),
    REAL (kSpeakerArr61Music, 19),
    REAL (kSpeakerArr70Cine, 20),
    REAL (kSpeakerArr70Music, 21),
    REAL (kSpeakerArr71Cine, 22),
    REAL (kSpeakerArr71Music, 23),
    REAL (kSpeakerArr80Cine, 24),
    REAL (kSpeakerArr80Music, 25),
    REAL (kSpeakerArr81Cine, 26),
    REAL (kSpeakerArr81Music, 27),
    REAL (kSpeakerArrStereoCLfe, 5),
    REAL (kSpeakerArrStereoCenter, 3),
    REAL (kSpeakerArrStereoSide, 4),
    REAL (kSpeakerArrStereoSurround, 2),
    REAL (kSpeakerC, 3),
    REAL (kSpeakerLc, 7),
    REAL (kSpeakerLfe, 4),
    REAL (kSpeakerLfe2, 19),
    REAL (kSpeakerLs, 5),
    REAL (kSpeakerRc, 8),
    REAL (kSpeakerRs, 6),
    REAL (kSpeakerS, 9),
    REAL (kSpeakerSl, 10),
    REAL (kSpeakerSr, 11),
    REAL (kSpeakerTfc, 14),
    REAL (kSpeakerTfl, 13),
    REAL (kSpeakerTfr, 15),
    REAL (kSpeakerTm, 12),
    REAL (kSpeakerTrc, 17),
    REAL (kSpeakerTrl, 16),
    REAL (kSpeakerTrr, 18),
    REAL (kSpeakerUndefined, 0x7fffffff),
    REAL (kVstAutomationReading, 128),
    REAL (kVstAutomationWriting, 64),
    REAL (kVstPinIsActive, 1),
    REAL (kVstPinIsStereo, 2),
    REAL (kVstPinUseSpeaker, 4),
    REAL (kVstProcessLevelUser, 1),
    REAL (kVstSmpte239fps, 10),
    REAL (kVstSmpte249fps, 11),
    REAL (kVstSmpte24fps, 0),
    REAL (kVstSmpte25fps, 1),
    REAL (kVstSmpte2997dfps, 4),
    REAL (kVstSmpte2997fps, 2),
    REAL (kVstSmpte30dfps, 5),
    REAL (kVstSmpte30fps, 3),
    REAL (kVstSmpte599fps, 12),
    REAL (kVstSmpte60fps, 13),
    REAL (kVstSmpteFilm16mm, 6),
    REAL (kVstSmpteFilm35mm, 7),
};

#undef SAME
#undef REAL

// One offset or size from each header, labelled with the type and the field.
struct Layout
{
    std::string what;
    std::size_t ours;
    std::size_t fst;
};

// offsetof on the same type and field in both namespaces.
#define OFFSET(T, f) Layout { #T "::" #f, offsetof (ours::T, f), offsetof (fst::T, f) }
// For a field fst names differently; AEffect's ioRatio is float1 there.
#define OFFSET_AS(T, f, g) Layout { #T "::" #f, offsetof (ours::T, f), offsetof (fst::T, g) }
// Compares whole struct sizes, for the types whose declarations match in full.
#define SIZE(T) Layout { "sizeof " #T, sizeof (ours::T), sizeof (fst::T) }

// Every field both declare under the same meaning. fst omits trailing reserved space in
// AEffect and VstPinProperties, declares VstEvents and VstSpeakerArrangement with flexible
// arrays, and guesses the order of VstTimeInfo's SMPTE fields, so those sizes are checked below.
const std::vector<Layout> SHARED_LAYOUT {
    OFFSET (AEffect, magic), OFFSET (AEffect, dispatcher), OFFSET (AEffect, process),
    OFFSET (AEffect, setParameter), OFFSET (AEffect, getParameter), OFFSET (AEffect, numPrograms),
    OFFSET (AEffect, numParams), OFFSET (AEffect, numInputs), OFFSET (AEffect, numOutputs),
    OFFSET (AEffect, flags), OFFSET (AEffect, resvd1), OFFSET (AEffect, resvd2),
    OFFSET (AEffect, initialDelay), OFFSET_AS (AEffect, ioRatio, float1), OFFSET (AEffect, object),
    OFFSET (AEffect, user), OFFSET (AEffect, uniqueID), OFFSET (AEffect, version),
    OFFSET (AEffect, processReplacing), OFFSET (AEffect, processDoubleReplacing),

    OFFSET (ERect, top), OFFSET (ERect, left), OFFSET (ERect, bottom), OFFSET (ERect, right), SIZE (ERect),

    OFFSET (VstEvent, type), OFFSET (VstEvent, byteSize), OFFSET (VstEvent, deltaFrames), OFFSET (VstEvent, flags),
    OFFSET (VstEvents, numEvents), OFFSET (VstEvents, events),

    OFFSET (VstMidiEvent, type), OFFSET (VstMidiEvent, byteSize), OFFSET (VstMidiEvent, deltaFrames),
    OFFSET (VstMidiEvent, flags), OFFSET (VstMidiEvent, midiData), SIZE (VstMidiEvent),

    OFFSET (VstMidiSysexEvent, type), OFFSET (VstMidiSysexEvent, byteSize), OFFSET (VstMidiSysexEvent, deltaFrames),
    OFFSET (VstMidiSysexEvent, flags), OFFSET (VstMidiSysexEvent, dumpBytes), OFFSET (VstMidiSysexEvent, resvd1),
    OFFSET (VstMidiSysexEvent, sysexDump), OFFSET (VstMidiSysexEvent, resvd2), SIZE (VstMidiSysexEvent),

    OFFSET (VstTimeInfo, samplePos), OFFSET (VstTimeInfo, sampleRate), OFFSET (VstTimeInfo, nanoSeconds),
    OFFSET (VstTimeInfo, ppqPos), OFFSET (VstTimeInfo, tempo), OFFSET (VstTimeInfo, barStartPos),
    OFFSET (VstTimeInfo, cycleStartPos), OFFSET (VstTimeInfo, cycleEndPos), OFFSET (VstTimeInfo, timeSigNumerator),
    OFFSET (VstTimeInfo, timeSigDenominator), OFFSET (VstTimeInfo, samplesToNextClock), OFFSET (VstTimeInfo, flags),

    OFFSET (VstPinProperties, label), OFFSET (VstPinProperties, flags), OFFSET (VstPinProperties, arrangementType),
    OFFSET (VstPinProperties, shortLabel),

    OFFSET (VstSpeakerProperties, azimuth), OFFSET (VstSpeakerProperties, elevation),
    OFFSET (VstSpeakerProperties, radius), OFFSET (VstSpeakerProperties, reserved), OFFSET (VstSpeakerProperties, name),
    OFFSET (VstSpeakerProperties, type), SIZE (VstSpeakerProperties),

    OFFSET (VstSpeakerArrangement, type), OFFSET (VstSpeakerArrangement, numChannels),
    OFFSET (VstSpeakerArrangement, speakers),

    SIZE (VstIntPtr), SIZE (VstInt32),
};

#undef OFFSET
#undef OFFSET_AS
#undef SIZE
} // namespace

// The guard fails if the table has 100 entries or fewer, so an emptied table cannot pass with
// nothing checked.
TEST (Vst2Abi, ConstantsBothDeclarationsGiveAgree)
{
    ASSERT_GT (SHARED_CONSTANTS.size(), 100u);

    for (const auto& c : SHARED_CONSTANTS)
    {
        // A placeholder cannot be compared. The message says the entry belongs in REAL_CONSTANTS,
        // where the real value is written.
        EXPECT_FALSE (isFstPlaceholder (c.fst)) << c.name << " is a placeholder in fst: move it to the real-value table";
        // Only after the placeholder check does equality mean both headers agree on a real value.
        EXPECT_EQ (c.ours, c.fst) << c.name;
    }
}

// For constants fst leaves open, ours is checked against the value written in the table.
TEST (Vst2Abi, ConstantsFstLeavesOpenCarryTheRealValue)
{
    for (const auto& c : REAL_CONSTANTS)
    {
        EXPECT_EQ (c.ours, c.real) << c.name;

        // Should a later fst learn the value, it has to agree with ours.
        if (c.fst != 0 && ! isFstPlaceholder (c.fst))
        {
            // Reached only when fst gives something other than 0 (its value for unknown flags) or
            // a placeholder.
            EXPECT_EQ (c.fst, c.real) << c.name;
        }
    }
}

TEST (Vst2Abi, ValuesTheWrapperDependsOn)
{
    // Values a host and the wrapper exchange at run time, named once more so that a slip in the
    // tables above cannot hide them.
    EXPECT_EQ (ours::audioMasterIdle, 3);
    // 13 is the value latency reporting relies on, as the header comment explains.
    EXPECT_EQ (ours::audioMasterIOChanged, 13);
    EXPECT_EQ (ours::audioMasterNeedIdle, 14);
    EXPECT_EQ (ours::audioMasterGetAutomationState, 24);
    EXPECT_EQ (ours::audioMasterVendorSpecific, 35);
    EXPECT_EQ (ours::audioMasterUpdateDisplay, 42);
    EXPECT_EQ (ours::effGetTailSize, 52);
    EXPECT_EQ (ours::effKeysRequired, 57);
    EXPECT_EQ (ours::effGetCurrentMidiProgram, 63);
    EXPECT_EQ (ours::effGetNumMidiInputChannels, 78);
    EXPECT_EQ (ours::effGetNumMidiOutputChannels, 79);
    // The magic is four characters packed into 32 bits, with 'V' in the most significant byte.
    EXPECT_EQ (ours::kEffectMagic, ('V' << 24) | ('s' << 16) | ('t' << 8) | 'P');
    // The version the headers report, 2400.
    EXPECT_EQ (ours::VERSION, 2400);

    // fst guesses these buffer lengths differently; the wrapper writes into host buffers of the
    // real sizes, so ours must keep them.
    EXPECT_EQ (ours::kVstMaxProgNameLen, 24);
    EXPECT_EQ (ours::kVstMaxVendorStrLen, 64);
    EXPECT_EQ (ours::kVstMaxProductStrLen, 64);
    EXPECT_EQ (ours::kVstMaxEffectNameLen, 32);
}

// Every offset and size in SHARED_LAYOUT must match between the two headers.
TEST (Vst2Abi, StructLayoutAgrees)
{
    for (const auto& l : SHARED_LAYOUT)
        EXPECT_EQ (l.ours, l.fst) << l.what;
}

// Sizes and offsets where fst's declarations cannot serve as a reference, pinned to fixed numbers.
TEST (Vst2Abi, StructSizesFstLeavesOpen)
{
    EXPECT_EQ (sizeof (ours::AEffect), 192u);
    EXPECT_EQ (sizeof (ours::VstTimeInfo), 88u);
    // fst's order of the SMPTE fields is a guess. These pin smpteOffset before smpteFrameRate.
    EXPECT_EQ (offsetof (ours::VstTimeInfo, smpteOffset), 72u);
    EXPECT_EQ (offsetof (ours::VstTimeInfo, smpteFrameRate), 76u);
    EXPECT_EQ (sizeof (ours::VstPinProperties), 128u);
    EXPECT_EQ (sizeof (ours::VstEvents), 32u);
    EXPECT_EQ (sizeof (ours::VstEvent), 32u);
    // An 8-byte head followed by room for eight speaker entries, unlike fst's flexible array.
    EXPECT_EQ (sizeof (ours::VstSpeakerArrangement), 8u + 8u * sizeof (ours::VstSpeakerProperties));
    // noteLength starts right after the 16-byte common event header.
    EXPECT_EQ (offsetof (ours::VstMidiEvent, noteLength), 16u);
    EXPECT_EQ (offsetof (ours::VstMidiEvent, noteOffset), 20u);
    // The four bytes between noteOffset's end and detune hold midiData. detune and noteOffVelocity
    // are single bytes at 28 and 29.
    EXPECT_EQ (offsetof (ours::VstMidiEvent, detune), 28u);
    EXPECT_EQ (offsetof (ours::VstMidiEvent, noteOffVelocity), 29u);
}
