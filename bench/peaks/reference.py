"""The peak search a physicist would write with scipy, told the true width curve.

A matched filter (the Gaussian of the true width at each channel, less its
mean over +-2 FWHM so that a flat continuum gives nothing) marks each local
maximum of its significance at or above 3; candidates closer than 3 FWHM are
fitted together by scipy.optimize.least_squares as Gaussians of the true
widths on a straight line over +-2.5 FWHM, with Poisson weights from the
counts. A peak is reported when its area is 3.5 or more of its standard
deviations (the fit's covariance, scaled by the reduced chi-square when that
is above 1): the same rule as the core's, so that the methods are compared
and not their thresholds.

    reference.py DIR [OUT.csv]   writes the peaks of DIR's spectra (see
                                 peak_quality write) and prints the CPU time
                                 per spectrum of search and fit
"""

import csv
import os
import sys
import time

import numpy as np
from scipy.optimize import least_squares
from scipy.signal import find_peaks
from scipy.special import ndtr

FWHM_PER_SIGMA = 2.3548200450309493
SEARCH_Z = 3.0
REPORT_Z = 3.5


def read_set(folder, count=None):
    """[(counts, fwhm_a, fwhm_b)] of the set in `folder` (its first `count`)."""
    spectra = []
    with open(os.path.join(folder, "spectra.csv"), newline="") as f:
        for row in csv.DictReader(f):
            if count is not None and len(spectra) == count:
                break
            index = int(row["spectrum"])
            words = np.fromfile(os.path.join(folder, "s%04d.dat" % index), dtype="<i4", offset=6)
            spectra.append((words[1:].astype(float), float(row["fwhm_a"]), float(row["fwhm_b"])))
    return spectra


def search(y, fwhm_a, fwhm_b):
    """[(centroid, centroid_sigma, fwhm, area, area_sigma)] of one spectrum."""
    n = len(y)
    x = np.arange(1, n + 1, dtype=float)

    def fwhm_at(c):
        return np.sqrt(np.maximum(fwhm_a + fwhm_b * c, 0.25))

    var = np.maximum(y, 1.0)
    z = np.zeros(n)
    for i in range(n):
        w = fwhm_at(x[i])
        half = int(np.ceil(2 * w))
        lo, hi = max(0, i - half), min(n, i + half + 1)
        g = np.exp(-0.5 * ((x[lo:hi] - x[i]) * FWHM_PER_SIGMA / w) ** 2)
        k = g - g.mean()
        z[i] = (k @ y[lo:hi]) / np.sqrt((k * k) @ var[lo:hi])
    found, _ = find_peaks(z, height=SEARCH_Z)
    candidates = list(x[found])

    groups = []
    for c in candidates:
        if groups and c - groups[-1][-1] < 3 * fwhm_at(c):
            groups[-1].append(c)
        else:
            groups.append([c])

    peaks = []
    for g, group in enumerate(groups):
        low = group[0] - 2.5 * fwhm_at(group[0])
        high = group[-1] + 2.5 * fwhm_at(group[-1])
        if g > 0:
            low = max(low, 0.5 * (groups[g - 1][-1] + group[0]))
        if g + 1 < len(groups):
            high = min(high, 0.5 * (group[-1] + groups[g + 1][0]))
        left, right = max(1, int(np.ceil(low))), min(n, int(np.floor(high)))
        xs = x[left - 1 : right]
        ys = y[left - 1 : right]
        sd = np.sqrt(var[left - 1 : right])
        m = len(group)
        if len(xs) < 2 * m + 3:
            continue
        middle = 0.5 * (xs[0] + xs[-1])

        def model(p):
            out = p[2 * m] + p[2 * m + 1] * (xs - middle)
            for k in range(m):
                area, centroid = p[2 * k], p[2 * k + 1]
                sigma = fwhm_at(centroid) / FWHM_PER_SIGMA
                out = out + area * (ndtr((xs + 0.5 - centroid) / sigma) - ndtr((xs - 0.5 - centroid) / sigma))
            return out

        def residuals(p):
            return (ys - model(p)) / sd

        base = 0.5 * (ys[0] + ys[-1])
        slope = (ys[-1] - ys[0]) / max(xs[-1] - xs[0], 1)
        start = []
        for c in group:
            height = y[int(c) - 1] - (base + slope * (c - middle))
            start += [max(height, 1.0) * 1.0645 * fwhm_at(c), c]
        start += [base, slope]
        try:
            fit = least_squares(residuals, np.array(start), method="lm")
            jac = fit.jac
            cov = np.linalg.inv(jac.T @ jac)
        except (ValueError, np.linalg.LinAlgError):
            continue
        dof = len(xs) - len(start)
        chi2 = float(fit.fun @ fit.fun)
        if dof > 0 and chi2 > dof:
            cov *= chi2 / dof
        for k in range(m):
            area, centroid = fit.x[2 * k], fit.x[2 * k + 1]
            with np.errstate(invalid="ignore"):  # a failed fit's negative variances
                area_sigma = np.sqrt(cov[2 * k, 2 * k])
                centroid_sigma = np.sqrt(cov[2 * k + 1, 2 * k + 1])
            if not (np.isfinite(area_sigma) and area_sigma > 0 and area / area_sigma >= REPORT_Z):
                continue
            if not left <= centroid <= right:
                continue
            peaks.append((centroid, centroid_sigma, fwhm_at(centroid), area, area_sigma))
    return sorted(peaks)


def run(folder, out=None, count=None):
    """Searches the spectra of the set (its first `count`), writing the
    peaks to `out` if given; returns the CPU seconds per spectrum of search
    and fit."""
    spectra = read_set(folder, count)
    rows = []
    start = time.process_time()
    for index, (y, a, b) in enumerate(spectra):
        rows += [(index,) + p for p in search(y, a, b)]
    elapsed = time.process_time() - start
    if out:
        with open(out, "w") as f:
            f.write("spectrum,centroid,centroid_sigma,fwhm,area,area_sigma\n")
            for r in rows:
                f.write("%d,%r,%r,%r,%r,%r\n" % tuple(float(v) if i else v for i, v in enumerate(r)))
    return elapsed / len(spectra)


if __name__ == "__main__":
    per = run(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else os.path.join(sys.argv[1], "reference.csv"))
    print("reference: %.3f ms CPU per spectrum" % (per * 1e3))
