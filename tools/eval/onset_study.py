#!/usr/bin/env python3
"""How well the first 10 ms of an onset tell a drum's own hits from bleed.

    onset_study.py DIR [--threshold DB]

DIR holds what `zolv-eval --mode M --write-wav DIR` wrote for one drum mode,
over any kits, tempos and seeds. For every target hit and every isolated bleed
event (no target hit from 250 ms before it to 50 ms after) the study reads the
input's first 10 ms from the onset:

- the peak in eight bands from 40 Hz to 10 kHz, each against what the drum's
  own loud hits showed in that band so far: learned in time order from the hits
  the gate passed that were within 6 dB of the loudest, as a plug-in could;
- how each band grows from its first 4 ms to its last 4 ms (a close drum is
  there at once, bleed smeared by the room keeps building);
- the peak against the threshold and against those loud hits.

A logistic regression is trained on every kit but one and judged on the kit
left out, in turn; Millo_MultiLayered2, held out in the evaluation, is never
trained on. Per kit it prints the gate's own figures on the same events
(from the Starting Point MIXING gain: a hit passed where the gain reached
0.891 within 10 ms of its onset, a bleed event opened it where the gain reached
0.1 from 10 ms before to 30 ms after), the regression's share of bleed opening
it at 95 % and 99 % of the hits above the threshold, and its hits at the gate's
own bleed share. The onsets are the true ones, so these are upper bounds for a
gate that has to find them itself. A measurement, not part of the plug-in.
With --weights it then prints the regression trained on every kit but the held
out one, in the features' own units (dB), bias first, and the score that 97 %
of those kits' hits reach.
Needs python3-numpy and python3-scipy.
"""
import argparse
import csv
import pathlib
import sys

import numpy as np
import scipy.io.wavfile
import scipy.signal

# Looked at to check a change, never trained or tuned on.
held_out_kit = "millomultilayered2"
BANDS_HZ = [(40, 80), (80, 150), (150, 300), (300, 600), (600, 1200), (1200, 2500), (2500, 5000), (5000, 10000)]


def decibels(x):
    return 20.0 * np.log10(np.maximum(x, 1.0e-9))


def read_mono(path):
    rate, samples = scipy.io.wavfile.read(path)
    samples = samples.astype(np.float64)
    return rate, samples.mean(axis=1) if samples.ndim > 1 else samples


def track_events(prefix, threshold_db):
    """The onsets of one track with their features, the gate's verdicts and a causal reference."""
    rate, x = read_mono(f"{prefix}-input.wav")
    _, gain = read_mono(f"{prefix}-starting-point-mixing-gain.wav")
    with open(f"{prefix}-truth.csv", newline="") as f:
        truth = list(csv.DictReader(f))
    targets = np.array(sorted(int(r["start_sample"]) for r in truth if r["kind"] == "target"))
    ms = lambda t: int(t * rate / 1000.0)

    onsets = [(t, 1) for t in targets]
    for r in truth:
        t = int(r["start_sample"])
        if r["kind"] == "bleed" and not np.any((targets > t - ms(250)) & (targets < t + ms(50))):
            onsets.append((t, 0))
    onsets.sort()

    bands = [scipy.signal.sosfilt(scipy.signal.butter(2, [lo, min(hi, 0.45 * rate)], "bandpass", fs=rate, output="sos"), x)
             for lo, hi in BANDS_HZ]
    events = []
    for t, label in onsets:
        end = t + ms(10)
        if t < ms(10) or end + ms(30) >= len(x):
            continue
        rms = lambda b, a, z: np.sqrt(np.mean(b[a:z] ** 2))
        passed = gain[t - ms(10): t + ms(10)].max() >= 0.891 if label else gain[t - ms(10): t + ms(30)].max() >= 0.1
        events.append(dict(label=label, gate=bool(passed),
                           peak=decibels(np.abs(x[t:end]).max()),
                           bands=decibels(np.array([np.abs(b[t:end]).max() for b in bands])),
                           growth=decibels(np.array([rms(b, end - ms(4), end) for b in bands]))
                                  - decibels(np.array([rms(b, t, t + ms(4)) for b in bands]))))

    # What the drum's own loud hits show, from the hits the gate passed, a quarter of
    # the way at each; an event is judged against what was known before it.
    reference, loudest = None, -200.0
    for e in events:
        e["reference"] = reference
        if e["gate"] and e["label"] and e["peak"] > threshold_db:
            loudest = max(loudest - 0.25, e["peak"])
            if e["peak"] >= loudest - 6.0:
                now = np.concatenate([[e["peak"]], e["bands"]])
                reference = now if reference is None else reference + 0.25 * (now - reference)
    return [e for e in events if e["reference"] is not None]


def features(events, threshold_db):
    return np.array([np.concatenate([[e["peak"] - threshold_db, e["peak"] - e["reference"][0]],
                                     e["bands"] - e["reference"][1:], e["growth"]]) for e in events])


def fit_logistic(X, y, l2=1.0e-2, iterations=50):
    """Weights (bias first) by Newton's method on the L2-penalised log-likelihood."""
    A = np.hstack([np.ones((len(X), 1)), X])
    w = np.zeros(A.shape[1])
    for _ in range(iterations):
        p = 1.0 / (1.0 + np.exp(-A @ w))
        gradient = A.T @ (p - y) + l2 * np.r_[0.0, w[1:]]
        hessian = (A * (p * (1.0 - p))[:, None]).T @ A + l2 * np.diag(np.r_[0.0, np.ones(len(w) - 1)])
        w -= np.linalg.solve(hessian, gradient)
    return w


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir", type=pathlib.Path)
    parser.add_argument("--threshold", type=float, default=-24.0, help="the preset's threshold in dB (default -24)")
    parser.add_argument("--weights", action="store_true", help="also print the regression trained on the tuning kits")
    args = parser.parse_args()

    kits = {}
    for input_path in sorted(args.dir.rglob("*-input.wav")):
        prefix = str(input_path)[: -len("-input.wav")]
        kits.setdefault(input_path.name.split("-")[0], []).extend(track_events(prefix, args.threshold))
    if len(kits) < 2:
        sys.exit("onset_study.py: needs the tracks of at least two kits (zolv-eval --write-wav)")

    print(f"{'kit held out':24} {'gate hits/bleed %':>18} {'bleed % at 95 / 99 % hits':>26} {'hits % at the gate bleed':>25}")
    for held_out, test in kits.items():
        train = [e for kit, events in kits.items() if kit not in (held_out, held_out_kit) for e in events]
        X, y = features(train, args.threshold), np.array([e["label"] for e in train], dtype=float)
        mean, spread = X.mean(axis=0), X.std(axis=0) + 1.0e-9
        w = fit_logistic((X - mean) / spread, y)

        labels = np.array([e["label"] for e in test])
        above = np.array([e["peak"] > args.threshold for e in test])
        score = np.hstack([np.ones((len(test), 1)), (features(test, args.threshold) - mean) / spread]) @ w
        score = np.where(above, score, -np.inf)  # under the threshold no gate opens
        gate = np.array([e["gate"] for e in test])
        gate_hits, gate_bleed = gate[labels == 1].mean(), gate[labels == 0].mean()

        hit_scores = np.sort(score[(labels == 1) & above])
        at = lambda share: 100.0 * np.mean(score[labels == 0] >= hit_scores[int((1.0 - share) * len(hit_scores))])
        bleed_scores = np.sort(score[labels == 0])[::-1]
        cut = bleed_scores[max(0, int(round(gate_bleed * len(bleed_scores))) - 1)] if gate_bleed > 0 else np.inf
        print(f"{held_out:24} {100 * gate_hits:8.1f} / {100 * gate_bleed:5.1f} {at(0.95):14.1f} / {at(0.99):5.1f} "
              f"{100 * np.mean(score[labels == 1] > cut):25.1f}")

    if args.weights:
        train = [e for kit, events in kits.items() if kit != held_out_kit for e in events]
        X, y = features(train, args.threshold), np.array([e["label"] for e in train], dtype=float)
        mean, spread = X.mean(axis=0), X.std(axis=0) + 1.0e-9
        w = fit_logistic((X - mean) / spread, y)
        weights = w[1:] / spread
        bias = w[0] - np.sum(weights * mean)
        above = np.array([e["peak"] > args.threshold for e in train])
        hit_scores = np.sort((X @ weights + bias)[(y == 1) & above])
        print("weights (peak over threshold, peak over loud hits, 8 bands over loud hits, 8 band growths):")
        print(" ".join(f"{v:.6g}" for v in np.r_[bias, weights]))
        print(f"score reached by 97 % of the hits: {hit_scores[int(0.03 * len(hit_scores))]:.6g}")


if __name__ == "__main__":
    main()
