// The music player: the BASS binding, adding tracks, the command queue's steps, volume and mute.
#include "Sound/MusicPlayer.h"

#include <algorithm>

#include "Engine/Log.h"

namespace {

// Plays tracks in turn by queueing small commands that Update runs. Play queues the steps for one
// track; Update carries them out until one has to wait for the track's end, and later calls poll
// that track, then stop it and move to the next, which queues the same steps again. m_nCurrent is
// the track whose turn it is, m_nActive the one started and not yet stopped, or -1. Tracks call
// BASS through a pointer to this player's function table, so they must go before the library does.
std::vector<CMusicPlayer*>& LivePlayers() {
  static std::vector<CMusicPlayer*> players;
  return players;
}

const char* const kPlugins[] = {"basswma.dll", "bassmidi.dll", "bassflac.dll", "bass_aac.dll"};

}  // namespace

const std::vector<CMusicPlayer*>& CMusicPlayer::GetLivePlayers() { return LivePlayers(); }

CMusicPlayer::CMusicPlayer(const std::string& libraryName) {
  LivePlayers().push_back(this);
  BindBass(libraryName);
}

void CMusicPlayer::BindBass(const std::string& libraryName) {
  m_hBassLibrary = Bass::LoadLibraryFromProgramFolder(libraryName);
  if (!m_hBassLibrary) {
    g_Log.Print("Loading bass library FAILED!\n");
    return;
  }
  m_Bass = Bass::BindFunctions(m_hBassLibrary);
  if (!m_Bass.IsComplete()) {
    // A partial binding may lack even GetVersion, hence the check before the call.
    if (m_Bass.GetVersion) g_Log.Print("Can't use bass library %x\n", unsigned(m_Bass.GetVersion()));
    return;
  }
  m_bUseBass = true;
  g_Log.Print("Using bass library %x\n", unsigned(m_Bass.GetVersion()));
  if (!m_Bass.Init(-1, 44100, 0, nullptr, nullptr)) {
    g_Log.Print("Bass init FAILED with error: %d!\n", m_Bass.LastError());
    // With this false, AddTrack gives tracks a null table and they use the Ogg stream or
    // DirectShow.
    m_bUseBass = false;
    return;
  }
  if (!m_Bass.PluginLoad) {
    g_Log.Print("Bass: no BASS_PluginLoad function found!\n");
    return;
  }
  for (const char* plugin : kPlugins) {
    // The plug-ins too come from the program's own folder only.
    if (!m_Bass.PluginLoad(Bass::ProgramFolderPath(plugin).c_str(), 0))
      g_Log.Print("Bass: FAILED to load %s with error: %d!\n", plugin, m_Bass.LastError());
  }
}

CMusicPlayer::~CMusicPlayer() {
  // Closing a track still calls into BASS, so the order is tracks, BASS, then the DLL that holds
  // its code.
  for (auto& track : m_Tracks) track.reset();
  m_Tracks.clear();
  if (m_bUseBass) m_Bass.Free();
  if (m_hBassLibrary) FreeLibrary(m_hBassLibrary);
  std::vector<CMusicPlayer*>& players = LivePlayers();
  players.erase(std::remove(players.begin(), players.end(), this), players.end());
}

bool CMusicPlayer::AddTrack(const TrackInfo& info) {
  std::unique_ptr<MusicTrack> track(new MusicTrack(m_bUseBass ? &m_Bass : nullptr));
  track->m_nMinVolume = info.minVolume;
  track->m_nMaxVolume = info.maxVolume;
  // KeepOpenAround first runs when a track has ended, so tracks 0 and 1 must be open before that.
  if (m_Tracks.size() < 2) {
    if (!track->Open(info)) return false;
    track->SetVolume(0);
  } else {
    track->Defer(info);
  }
  m_Tracks.push_back(std::move(track));
  return true;
}

void CMusicPlayer::KeepOpenAround(int current) {
  const int count = int(m_Tracks.size());
  if (current < 0 || current >= count) return;
  // With four tracks and `current` 3, `next` wraps to 0 and tracks 1 and 2 are closed; a single
  // track is its own next.
  const int next = (current + 1) % count;
  for (int i = 0; i < count; ++i) {
    MusicTrack& track = *m_Tracks[size_t(i)];
    if (i != current && i != next) {
      track.Close();
    } else if (!track.IsOpen() && !track.IsSkipped()) {
      // A track that cannot be opened plays as one that ends at once: the playlist goes on past it, and it
      // is not tried again at each round.
      if (track.Reopen()) {
        track.SetVolume(0);
      } else {
        g_Log.Print("Music: %s cannot be opened and is skipped\n", track.GetInfo().name.c_str());
        track.Skip();
      }
    }
  }
}

void CMusicPlayer::Push(int code, int urgent) {
  m_Queue.Push(code, urgent);
  if (urgent) m_bUrgent = true;
}

void CMusicPlayer::Play(bool loop) {
  if (m_Tracks.empty()) {
    Update();
    return;
  }
  if (m_nCurrent == -1) m_nCurrent = 0;
  m_bLoop = loop;
  // Urgent, so it discards leftover ordinary steps and breaks off a wait; the state becomes kIdle
  // and the steps below can run. kApplyVolume follows the play step because that one sets
  // m_nActive.
  Push(kIdle, 1);
  Push(loop ? kPlayLooped : kPlayOnce, 0);
  Push(kApplyVolume, 0);
  if (!loop) {
    Push(kWaitForEnd, 0);
    Push(kStopActive, 0);
    Push(kNextTrack, 0);
  }
  Update();
}

void CMusicPlayer::Update() {
  if (m_nCurrent == -1) return;
  for (;;) {
    if (!m_bUrgent) {
      if (m_nState != kIdle) {
        // Polls the wait: an ended track makes the state idle, which frees the steps queued behind
        // it once this call has returned.
        if (m_nState == kWaitForEnd && (m_nActive == -1 || !m_Tracks[m_nActive]->IsPlaying())) m_nState = kIdle;
        return;
      }
      if (m_Queue.IsEmpty()) return;
    }
    if (m_Queue.IsEmpty()) {
      m_bUrgent = false;
      return;
    }
    const CMusicCommandQueue::Command command = m_Queue.Take();
    m_bUrgent = m_Queue.IsFrontUrgent();
    m_nState = command.code;
    Execute(command.code);
  }
}

void CMusicPlayer::Execute(int code) {
  switch (code) {
    case kStopActive:
      if (m_nActive != -1) m_Tracks[m_nActive]->Stop();
      m_nActive = -1;
      m_nState = kIdle;
      break;
    case kPlayOnce:
    case kPlayLooped:
      m_nActive = m_nCurrent;
      m_Tracks[m_nActive]->Play(code == kPlayLooped);
      m_nState = kIdle;
      break;
    case kApplyVolume:
      if (m_nActive != -1) m_Tracks[m_nActive]->SetVolume(m_nVolume);
      m_nState = kIdle;
      break;
    case kNextTrack:
      m_nCurrent = int((m_nCurrent + 1) % int(m_Tracks.size()));
      KeepOpenAround(m_nCurrent);
      // Idle either way, so that the queue goes on with whatever is in it.
      m_nState = kIdle;
      if (m_Queue.IsEmpty()) Play(m_bLoop);
      break;
    default:  // kWaitForEnd and kIdle only set the state
      break;
  }
}

void CMusicPlayer::Stop() {
  if (m_nState != kWaitForEnd) return;
  // The urgent command throws away the queued kNextTrack, so the player stops without moving on;
  // m_nCurrent stays, and a later Play starts the same track.
  Push(kIdle, 1);
  Push(kStopActive, 0);
  Update();
}

void CMusicPlayer::SetVolume(unsigned percent) {
  // Kept for kApplyVolume, which gives it to tracks started later.
  m_nVolume = percent;
  if (m_nActive != -1) m_Tracks[m_nActive]->SetVolume(percent);
}

void CMusicPlayer::ToggleMuteMusic() {
  for (auto& track : m_Tracks) track->ToggleMute();
}

void CMusicPlayer::SetHeld(bool held) {
  for (auto& track : m_Tracks) track->SetHeld(held);
}

void CMusicPlayer::ApplyVolumes() {
  for (auto& track : m_Tracks) track->ApplyVolume();
}
