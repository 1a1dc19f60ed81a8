#pragma once

#include "QXVProcessorAccess.h"
#include <atomic>
#include <juce_data_structures/juce_data_structures.h>
#include <map>

namespace QXVSessionInfoDefines
{
inline const juce::Identifier GlobalBPMScalar { "GLOBAL_BPM_SCALAR" };
inline const juce::Identifier IsNewSession { "IS_NEW_SESSION" };
inline const juce::Identifier SessionID { "SESSION_ID" };
inline constexpr float GlobalBPMScalars[] { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f };

inline const juce::String PARAM_LOCK_PREFIX { "PARAM_LOCK_" };
inline const juce::String LOCKED_PROPS_PREFIX { "LOCKED_PROPS_" };
} // namespace QXVSessionInfoDefines

inline const juce::Identifier BROWSER_SORT_TYPE_PROP { "BROWSER_SORT_TYPE" };

enum class QXVBrowserSortType
{
    None = 0,
    Alphabetical,
    Recent
};

inline const std::map<QXVBrowserSortType, juce::String> BROWSER_SORT_TYPE_STRINGS { { QXVBrowserSortType::None, "" },
                                                                                   { QXVBrowserSortType::Alphabetical, "alpha" },
                                                                                   { QXVBrowserSortType::Recent, "recent" } };

// The settings of one plug-in instance that belong to the host session and travel in the state chunk:
// tempo scalar, browser sort type, new-session flag, session identifier, and the locks that keep chosen
// parameters and node properties unchanged when a preset loads. Other components read and write the
// tree directly, on the message thread.
class QXVSessionInfo : public QXVProcessorAccess,
                       private juce::ValueTree::Listener
{
public:
    explicit QXVSessionInfo (QXVProcessorInterface* processorInterface);
    ~QXVSessionInfo() override;

    // Adds every default the tree lacks; present values stay.
    void _setDefaultValues();

    bool isParameterLocked (const juce::String& parameterId) const;
    void setPropertyLocked (int nodeId, const juce::Identifier& property, bool locked);
    bool isPropertyLocked (int nodeId, const juce::Identifier& property);
    void clearNewSessionFlag();

    juce::ValueTree& getValueTree() noexcept { return mSessionTree; }

    // The tempo scalar mirrored for the audio thread, which must not read the tree.
    float getGlobalBPMScalar() const noexcept { return mGlobalBPMScalar.load (std::memory_order_relaxed); }

    static inline const juce::Identifier mSessionInfoChunkName { "SessionInfo" };

    juce::ValueTree mSessionTree { mSessionInfoChunkName };

private:
    std::atomic<float> mGlobalBPMScalar { 1.0f };

    juce::ValueTree _getLockedPropertiesChild (int nodeId);
    void _updateGlobalBPMScalar();

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    JUCE_DECLARE_NON_COPYABLE (QXVSessionInfo)
};
