#include "region_fit.h"

#include <Eigen/Cholesky>
#include <algorithm>
#include <cmath>
#include <utility>

#include "normal.h"

namespace tavrin::analysis {

constexpr double kTolerance = 0.1;

double RegionModel::ContinuumAt(double x) const {
  const double middle = 0.5 * (Low() + High());
  const double half = 0.5 * (High() - Low());
  const double u = (x - middle) / half;
  double value = 0;
  for (int d = degree; d >= 0; --d) value = value * u + parameters[ContinuumIndex() + d];
  return value;
}

void RegionModel::AddPeak(double area, double centroid, double widthRatio) {
  Vector grown(ParameterCount() + 2);
  const int k = peakCount;
  grown.head(2 * k) = parameters.head(2 * k);
  grown[2 * k] = area;
  grown[2 * k + 1] = centroid;
  grown.tail(ParameterCount() - 2 * k) = parameters.tail(ParameterCount() - 2 * k);
  ratio[k] = widthRatio;
  ++peakCount;
  parameters = grown;
}

void RegionModel::RemovePeak(int k) {
  Vector shrunk(ParameterCount() - 2);
  shrunk.head(2 * k) = parameters.head(2 * k);
  shrunk.tail(ParameterCount() - 2 * k - 2) = parameters.tail(ParameterCount() - 2 * k - 2);
  for (int j = k; j + 1 < peakCount; ++j) ratio[j] = ratio[j + 1];
  --peakCount;
  parameters = shrunk;
}

RegionFitter::RegionFitter(const double* counts, const double* variances)
    : m_counts(counts), m_variances(variances) {}

void RegionFitter::Bin(const RegionModel& model) {
  m_bins = (model.right - model.left + 1) / model.binWidth;
  m_middle = 0.5 * (model.Low() + model.High());
  m_half = 0.5 * (model.High() - model.Low());
  for (int j = 0; j < m_bins; ++j) {
    double y = 0;
    double v = 0;
    const int first = model.left - 1 + j * model.binWidth;  // index of its first channel
    for (int i = first; i < first + model.binWidth; ++i) {
      y += m_counts[i];
      v += m_variances[i];
    }
    m_y[j] = y;
    m_extra[j] = v - y;
    // The first weights are the counts' own variances, until a model exists.
    m_weight[j] = 1 / std::max(v, 1.0);
    const double u0 = (model.Low() + j * model.binWidth - m_middle) / m_half;
    const double u1 = (model.Low() + (j + 1) * model.binWidth - m_middle) / m_half;
    double p0 = u0;
    double p1 = u1;
    for (int d = 0; d < 3; ++d) {
      m_basis[j][d] = m_half * (p1 - p0) / (d + 1);
      p0 *= u0;
      p1 *= u1;
    }
  }
}

void RegionFitter::Evaluate(const RegionModel& model, const Vector& parameters, bool jacobian) {
  const int count = model.ParameterCount();
  const int widthIndex = model.WidthIndex();
  const int continuumIndex = model.ContinuumIndex();
  for (int j = 0; j < m_bins; ++j) {
    double value = 0;
    for (int d = 0; d <= model.degree; ++d) value += parameters[continuumIndex + d] * m_basis[j][d];
    m_model[j] = value;
    if (jacobian) {
      double* row = m_jacobian[j];
      for (int p = 0; p < continuumIndex; ++p) row[p] = 0;
      for (int d = 0; d <= model.degree; ++d) row[continuumIndex + d] = m_basis[j][d];
      for (int p = continuumIndex + model.degree + 1; p < count; ++p) row[p] = 0;
    }
  }
  const double low = model.Low();
  const double width = model.binWidth;
  for (int k = 0; k < model.peakCount; ++k) {
    const double area = parameters[2 * k];
    const double centroid = parameters[2 * k + 1];
    const double sigma = parameters[widthIndex] * model.ratio[k] / kFwhmPerSigma;
    // Only the edges within 8 sigma: beyond them the Gaussian holds nothing
    // a double can tell from 0 or 1.
    const double reach = 8 * sigma;
    const double bins = m_bins;
    const int firstEdge = static_cast<int>(std::clamp(std::floor((centroid - reach - low) / width), 0.0, bins));
    const int lastEdge = static_cast<int>(std::clamp(std::ceil((centroid + reach - low) / width), 0.0, bins));
    if (firstEdge >= lastEdge) continue;
    const double inverseSigma = 1 / sigma;
    double uBefore = (low + firstEdge * width - centroid) * inverseSigma;
    Normal before = StandardNormal(uBefore);
    const double dSigmaDs = model.ratio[k] / kFwhmPerSigma;
    const double areaOverSigma = area * inverseSigma;
    for (int e = firstEdge + 1; e <= lastEdge; ++e) {
      const int j = e - 1;
      const double u = (low + e * width - centroid) * inverseSigma;
      const Normal at = StandardNormal(u);
      const double share = at.cumulative - before.cumulative;
      m_model[j] += area * share;
      if (jacobian) {
        double* row = m_jacobian[j];
        row[2 * k] = share;
        row[2 * k + 1] = areaOverSigma * (before.density - at.density);
        row[widthIndex] += areaOverSigma * (uBefore * before.density - u * at.density) * dSigmaDs;
      }
      uBefore = u;
      before = at;
    }
  }
}

double RegionFitter::Chi2(const RegionModel& model, const Vector& parameters) const {
  double chi2 = 0;
  for (int j = 0; j < m_bins; ++j) {
    const double r = m_y[j] - m_model[j];
    chi2 += m_weight[j] * r * r;
  }
  if (model.fwhmPriorSigma > 0) {
    const double r = (parameters[model.WidthIndex()] - model.fwhmPrior) / model.fwhmPriorSigma;
    chi2 += r * r;
  }
  return chi2;
}

void RegionFitter::Clamp(const RegionModel& model, Vector& parameters) const {
  for (int k = 0; k < model.peakCount; ++k) {
    parameters[2 * k + 1] = std::clamp(parameters[2 * k + 1], model.Low(), model.High());
  }
  parameters[model.WidthIndex()] = std::clamp(parameters[model.WidthIndex()], model.fwhmMin, model.fwhmMax);
}

namespace {

// The normal equations of the weighted Jacobian: H = J' W J and g = J' W r,
// summed row by row over plain arrays with the parameter count known to
// the compiler (one instance per count), which unrolls the short loops
// that dominate a fit's time; then handed to Eigen.
template <std::size_t kCount>
void NormalEquationsOf(const double (*jacobian)[kMaxParameters], int bins, const double* weight, const double* y,
                       const double* model, Matrix& h, Vector& g) {
  double sum[kCount][kCount] = {};
  double gradient[kCount] = {};
  for (int j = 0; j < bins; ++j) {
    const double* row = jacobian[j];
    const double w = weight[j];
    const double r = w * (y[j] - model[j]);
    for (std::size_t a = 0; a < kCount; ++a) {
      const double wa = w * row[a];
      gradient[a] += r * row[a];
      for (std::size_t b = a; b < kCount; ++b) sum[a][b] += wa * row[b];
    }
  }
  const auto count = static_cast<Eigen::Index>(kCount);
  h.resize(count, count);
  g.resize(count);
  for (Eigen::Index a = 0; a < count; ++a) {
    g[a] = gradient[a];
    for (Eigen::Index b = a; b < count; ++b) h(a, b) = h(b, a) = sum[a][b];
  }
}

template <std::size_t... kCounts>
void NormalEquationsFor(std::index_sequence<kCounts...>, const double (*jacobian)[kMaxParameters], int bins,
                        int count, const double* weight, const double* y, const double* model, Matrix& h, Vector& g) {
  using Instance = void (*)(const double (*)[kMaxParameters], int, const double*, const double*, const double*,
                            Matrix&, Vector&);
  static constexpr Instance kInstances[] = {&NormalEquationsOf<kCounts + 1>...};
  kInstances[count - 1](jacobian, bins, weight, y, model, h, g);
}

void NormalEquations(const double (*jacobian)[kMaxParameters], int bins, int count, const double* weight,
                     const double* y, const double* model, Matrix& h, Vector& g) {
  NormalEquationsFor(std::make_index_sequence<kMaxParameters>(), jacobian, bins, count, weight, y, model, h, g);
}

}  // namespace

bool RegionFitter::Fit(RegionModel& model) {
  const Vector start = model.parameters;
  if (FitFrom(model)) return true;
  model.parameters = start;
  model.covariance.resize(0, 0);
  return false;
}

bool RegionFitter::FitFrom(RegionModel& model) {
  Bin(model);
  const int count = model.ParameterCount();
  const int widthIndex = model.WidthIndex();
  const bool prior = model.fwhmPriorSigma > 0;
  Matrix h;
  Vector g;

  // The areas and the continuum enter linearly: solve for them first with
  // the centroids and width held, from zero.
  for (int k = 0; k < model.peakCount; ++k) model.parameters[2 * k] = 0;
  model.parameters.tail(model.degree + 1).setZero();
  Evaluate(model, model.parameters, true);
  NormalEquations(m_jacobian, m_bins, count, m_weight, m_y, m_model, h, g);
  {
    // Held parameters: their rows and columns become the identity.
    for (int k = 0; k < model.peakCount; ++k) {
      h.row(2 * k + 1).setZero();
      h.col(2 * k + 1).setZero();
      h(2 * k + 1, 2 * k + 1) = 1;
      g[2 * k + 1] = 0;
    }
    h.row(widthIndex).setZero();
    h.col(widthIndex).setZero();
    h(widthIndex, widthIndex) = 1;
    g[widthIndex] = 0;
    const Eigen::LLT<Matrix> solver(h);
    if (solver.info() != Eigen::Success) return false;
    const Vector step = solver.solve(g);
    if (!step.allFinite()) return false;
    model.parameters += step;
  }

  // Levenberg-Marquardt with Marquardt's scaling (the damping proportional
  // to the diagonal, so the steps do not depend on the parameters' units).
  double lambda = 1e-3;
  Evaluate(model, model.parameters, true);
  for (int j = 0; j < m_bins; ++j) m_weight[j] = 1 / std::max(m_model[j] + m_extra[j], 1.0);
  double chi2 = Chi2(model, model.parameters);
  // Each pass: the normal equations where the parameters are, then a step
  // that lowers chi2 (damped more after each that does not), with the
  // centroids and width kept to their bounds. Done when a step would lower
  // chi2, or lowered it, by less than 0.01, which moves no parameter by
  // more than a tenth of its uncertainty; or when no step lowers it.
  const auto equations = [&] {
    NormalEquations(m_jacobian, m_bins, count, m_weight, m_y, m_model, h, g);
    m_work += static_cast<long long>(m_bins) * count * count;
    if (prior) {
      const double inverse = 1 / (model.fwhmPriorSigma * model.fwhmPriorSigma);
      h(widthIndex, widthIndex) += inverse;
      g[widthIndex] -= (model.parameters[widthIndex] - model.fwhmPrior) * inverse;
    }
  };
  equations();
  for (int iteration = 0; iteration < 16; ++iteration) {
    Vector diagonal = h.diagonal();
    for (int p = 0; p < count; ++p) diagonal[p] = std::max(diagonal[p], 1e-12 * (1 + diagonal.maxCoeff()));
    bool accepted = false;
    bool evaluated = false;
    bool done = false;
    for (int attempt = 0; attempt < 10 && !accepted && !done; ++attempt) {
      Matrix damped = h;
      damped.diagonal() += lambda * diagonal;
      const Eigen::LLT<Matrix> solver(damped);
      const Vector step = solver.solve(g);
      if (solver.info() != Eigen::Success || !step.allFinite()) {
        lambda *= 10;
        continue;
      }
      // What the step would gain if chi2 were the quadratic H and g make.
      const double predicted = 2 * step.dot(g) - step.dot(h * step);
      if (predicted < kTolerance && lambda <= 1e-2) {
        done = true;
        break;
      }
      Vector trial = model.parameters + step;
      Clamp(model, trial);
      Evaluate(model, trial, true);
      evaluated = true;
      const double trialChi2 = Chi2(model, trial);
      if (trialChi2 <= chi2) {
        accepted = true;
        done = chi2 - trialChi2 < kTolerance;
        model.parameters = trial;
        lambda = std::max(lambda / 10, 1e-9);
      } else {
        lambda *= 10;
      }
    }
    if (!accepted) {
      // No step is worth taking, or none lowers chi2; then the model last
      // evaluated is a rejected trial's.
      if (!evaluated) break;
      Evaluate(model, model.parameters, true);
      done = true;
    }
    // Poisson weights from the model reached.
    for (int j = 0; j < m_bins; ++j) m_weight[j] = 1 / std::max(m_model[j] + m_extra[j], 1.0);
    chi2 = Chi2(model, model.parameters);
    equations();
    if (done) break;
  }

  // The covariance: H's inverse, computed on H scaled to a unit diagonal.
  Vector scale = h.diagonal();
  if ((scale.array() <= 0).any()) return false;
  scale = scale.cwiseSqrt().cwiseInverse();
  const Matrix scaled = scale.asDiagonal() * h * scale.asDiagonal();
  const Eigen::LLT<Matrix> solver(scaled);
  if (solver.info() != Eigen::Success) return false;
  const Matrix identity = Matrix::Identity(count, count);
  model.covariance = scale.asDiagonal() * solver.solve(identity) * scale.asDiagonal();
  model.chi2 = chi2;
  model.dof = m_bins + (prior ? 1 : 0) - count;
  if (model.dof > 0 && chi2 > model.dof) model.covariance *= chi2 / model.dof;
  return model.covariance.allFinite() && (model.covariance.diagonal().array() > 0).all();
}

RegionFitter::Residual RegionFitter::LargestResidual(const RegionModel& model, double minimumDistance) {
  // The fitted model and weights are those of the last Fit of this model.
  const double sigma = model.Fwhm() / kFwhmPerSigma;
  const double width = model.binWidth;
  const int reach = static_cast<int>(std::min(static_cast<double>(m_bins), std::ceil(4 * sigma / width)));
  double kernel[2 * kMaxBins + 1];
  for (int d = -reach; d <= reach; ++d) {
    kernel[d + reach] =
        StandardNormal((d + 0.5) * width / sigma).cumulative - StandardNormal((d - 0.5) * width / sigma).cumulative;
  }
  Residual best{0, 0, 0};
  for (int p = 0; p < m_bins; ++p) {
    const double position = model.Low() + (p + 0.5) * width;
    if (position - model.Low() < 0.5 * model.Fwhm() || model.High() - position < 0.5 * model.Fwhm()) continue;
    bool near = false;
    for (int k = 0; k < model.peakCount && !near; ++k) {
      near = std::fabs(model.Centroid(k) - position) < minimumDistance;
    }
    if (near) continue;
    double numerator = 0;
    double denominator = 0;
    for (int d = std::max(-reach, -p); d <= reach && p + d < m_bins; ++d) {
      const double gk = kernel[d + reach];
      const int j = p + d;
      numerator += gk * m_weight[j] * (m_y[j] - m_model[j]);
      denominator += gk * gk * m_weight[j];
    }
    if (denominator <= 0 || numerator <= 0) continue;
    const double z = numerator / std::sqrt(denominator);
    if (z > best.z) best = {position, numerator / denominator, z};
  }
  return best;
}

}  // namespace tavrin::analysis
