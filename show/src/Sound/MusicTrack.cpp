// A music track: opening it with BASS, the Ogg stream or DirectShow, and playing, volume and mute.
#include "Sound/MusicTrack.h"

#include "Engine/Log.h"
#include "Sound/DirectShowObject.h"
#include "Sound/DirectSoundStream.h"
#include "Sound/OggStream.h"
#include "Sound/SoundRead.h"
#include "Sound/SoundVolume.h"

MusicTrack::MusicTrack(const Bass::Functions* bass) : m_pBass(bass) {}

MusicTrack::~MusicTrack() { Close(); }

void MusicTrack::Close() {
  Stop();
  if (m_pOggStream && m_pOggStream->HasLostItsFile()) m_bSkipped = true;
  // A player whose thread does not end is kept rather than freed under its thread.
  ReleaseThreadObject(m_pDirectShow);
  ReleaseThreadObject(m_pOggStream);
  if (m_hBassStream && m_pBass) m_pBass->StreamFree(m_hBassStream);
  m_hBassStream = 0;
}

bool MusicTrack::Reopen() {
  if (IsOpen()) return true;
  if (!Open(m_Info)) return false;
  if (m_hBassStream) {
    // The library's stream volume is one for all its streams: a muted player keeps it muted.
    m_bBassMuted = m_bMuted;
    m_dwSavedBassVolume = m_nVolume * 100;
  } else if (m_bMuted) {
    if (m_pDirectShow) m_pDirectShow->ToggleMute();
    if (m_pOggStream && m_pOggStream->GetSoundStream()) m_pOggStream->GetSoundStream()->ToggleMute();
  }
  return true;
}

bool MusicTrack::OpenWithBass(const TrackInfo& info, const BYTE* data, DWORD size) {
  // A resource is read in place; it stays valid while the program runs.
  if (data) m_hBassStream = m_pBass->StreamCreateFile(TRUE, data, 0, size, 0);
  if (!m_hBassStream) m_hBassStream = m_pBass->StreamCreateFile(FALSE, info.name.c_str(), 0, 0, 0);
  if (!m_hBassStream) g_Log.Print("BASS_StreamCreateFile FAILED with error: %d!\n", m_pBass->LastError());
  return m_hBassStream != 0;
}

bool MusicTrack::Open(const TrackInfo& info) {
  m_Info = info;
  if (m_pBass) {
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (FindSoundResource(info.resourceId, info.name, &data, &size) == SoundResource::kUnreadable) {
      g_Log.Print("  CMusicPlayer::AddTrack::LockResource error: returned NULL\n");
      return false;
    }
    if (OpenWithBass(info, data, size)) return true;
  }
  if (info.kind == 2) {
    m_pDirectShow = new DirectShowObject();
    if (m_pDirectShow->Open(info.name)) return true;
  } else if (info.kind == 1) {
    m_pOggStream = new COggStream();
    if (m_pOggStream->Init() && m_pOggStream->Open(info.resourceId, info.name)) return true;
  } else {
    g_Log.Print("CMusicPlayer::AddTrack: no player of kind %i for %s\n", info.kind, info.name.c_str());
  }
  delete m_pDirectShow;
  m_pDirectShow = nullptr;
  delete m_pOggStream;
  m_pOggStream = nullptr;
  return false;
}

void MusicTrack::SetBassStreamVolume(DWORD value) {
  m_pBass->SetConfig(Bass::kConfigStreamVolume, AreSoundsSilenced() ? 0 : value);
}

void MusicTrack::SetVolume(unsigned percent) {
  m_nVolume = MapVolumeIntoRange(percent, m_nMinVolume, m_nMaxVolume);
  if (m_pDirectShow) {
    m_pDirectShow->SetVolume(m_nVolume);
  } else if (m_pOggStream) {
    if (DirectSoundStream* ring = m_pOggStream->GetSoundStream()) ring->SetVolume(m_nVolume);
  } else if (m_hBassStream) {
    // The library's global stream volume: it applies to every one of its streams at once.
    const DWORD value = m_nVolume * 100;
    if (m_bBassMuted)
      m_dwSavedBassVolume = value;
    else
      SetBassStreamVolume(value);
  }
}

void MusicTrack::Play(bool loop) {
  if (m_pDirectShow) {
    m_pDirectShow->Play(loop);
  } else if (m_pOggStream) {
    m_pOggStream->Play(loop);
  } else if (m_hBassStream) {
    m_pBass->ChannelFlags(m_hBassStream, loop ? Bass::kSampleLoop : 0, Bass::kSampleLoop);
    m_pBass->ChannelPlay(m_hBassStream, TRUE);
  }
}

void MusicTrack::Stop() {
  if (m_pDirectShow)
    m_pDirectShow->Stop();
  else if (m_pOggStream)
    m_pOggStream->Stop();
  else if (m_hBassStream && m_pBass)
    m_pBass->ChannelStop(m_hBassStream);
}

bool MusicTrack::IsPlaying() {
  if (m_pDirectShow) return m_pDirectShow->IsPlaying();
  if (m_pOggStream) return m_pOggStream->IsPlaying();
  if (m_hBassStream) return m_pBass->ChannelIsActive(m_hBassStream) == Bass::kActivePlaying;
  return false;
}

void MusicTrack::SetHeld(bool held) {
  if (m_pDirectShow) {
    m_pDirectShow->SetHeld(held);
  } else if (m_pOggStream) {
    m_pOggStream->SetHeld(held);
  } else if (m_hBassStream && m_pBass) {
    if (held && !m_bBassHeld && m_pBass->ChannelIsActive(m_hBassStream) == Bass::kActivePlaying) {
      // A stopped stream keeps its position; a play without restart goes on from there.
      m_bBassHeld = m_pBass->ChannelStop(m_hBassStream) != FALSE;
    } else if (!held && m_bBassHeld) {
      m_bBassHeld = false;
      m_pBass->ChannelPlay(m_hBassStream, FALSE);
    }
  }
}

void MusicTrack::ToggleMute() {
  m_bMuted = !m_bMuted;
  if (m_pDirectShow) {
    m_pDirectShow->ToggleMute();
  } else if (m_pOggStream) {
    if (DirectSoundStream* ring = m_pOggStream->GetSoundStream()) ring->ToggleMute();
  } else if (m_hBassStream) {
    if (m_bBassMuted) {
      m_bBassMuted = false;
      SetBassStreamVolume(m_dwSavedBassVolume);
    } else {
      // While silenced the library's volume reads 0: the volume asked for is what comes back.
      m_dwSavedBassVolume = AreSoundsSilenced() ? m_nVolume * 100 : m_pBass->GetConfig(Bass::kConfigStreamVolume);
      m_pBass->SetConfig(Bass::kConfigStreamVolume, 0);
      m_bBassMuted = true;
    }
  }
}

void MusicTrack::ApplyVolume() {
  if (m_pDirectShow) {
    m_pDirectShow->ApplyVolume();
  } else if (m_pOggStream) {
    if (DirectSoundStream* ring = m_pOggStream->GetSoundStream()) ring->ApplyVolume();
  } else if (m_hBassStream && !m_bBassMuted) {
    SetBassStreamVolume(m_nVolume * 100);
  }
}
