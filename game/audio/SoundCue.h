// The moments of the game that make a sound.
#pragma once

enum class SoundCue { Shot, Explosion, Bomb, WallBreak, TargetHit, DoorOpen, Coin, CoinPop, Start, Win, Lose, Click };
