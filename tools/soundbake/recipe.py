"""What a sound recipe declares: how to render it and how loud, long and clean the baked file must be."""
from dataclasses import dataclass, field
from typing import Callable, List


@dataclass
class Effect:
    """A one-shot sound. render() returns a mono signal. It is levelled so that its loudest 50 ms reach
    loud_db RMS, unless that would push its peak above peak_db: dense sounds are set by loudness, clicks by peak."""
    name: str
    render: Callable
    peak_db: float = -3.0
    loud_db: float = -14.0
    reverb: List[str] = field(default_factory=list)  # sox reverb arguments; the tail is rendered too
    tail: float = 0.0  # seconds of silence appended so a reverb can ring out
    quality: float = 3.0


@dataclass
class Loop:
    """A seamless music loop. render() returns a synth.Song (or synth.Stereo) whose notes wrap round the loop
    point; a reverb is applied to two copies and the second is kept, so its tail also wraps."""
    name: str
    render: Callable
    rms_db: float = -18.0
    peak_db: float = -3.0  # ceiling: the level is lowered if the RMS target would push the peak above it
    reverb: List[str] = field(default_factory=list)
    quality: float = 2.0
