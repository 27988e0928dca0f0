// Which contour encloses which, and the chains and hierarchy entries built from that relation.
#include <cstdlib>

#include "rlc.h"

void RLC::Relation(int* ec, int* parent) {
  parent[-1 - ec[0]] = -2;
  std::vector<int> remembered;
  for (int k = 0; k < contourCount; ++k) {
    if (parent[k] != -1) continue;
    const bool outer = heads[k] >= 0;
    int e = std::abs(heads[k]);
    int answer;
    remembered.clear();
    for (;;) {
      e = e - 1;
      while (ec[e] >= 0) e = ec[e];
      const int c = -1 - ec[e];
      if ((heads[c] >= 0) != outer) {
        answer = c;
        break;
      }
      if (parent[c] != -1) {
        answer = parent[c];
        break;
      }
      remembered.push_back(c);
      e = std::abs(heads[c]);
    }
    parent[k] = answer;
    for (int c : remembered) parent[c] = answer;
  }
}

void RLC::GetCoSons(const int* parent, std::vector<int>& list) const {
  rlc::AssignBulk(list, static_cast<size_t>(contourCount), -1);
  for (int k = contourCount - 1; k >= outerCount; --k) {
    const int p = parent[k];
    list[k] = list[p];
    list[p] = k;
  }
}

void RLC::GetCiSons(const int* parent, std::vector<int>& list) const {
  rlc::AssignBulk(list, static_cast<size_t>(contourCount), -1);
  for (int k = outerCount - 1; k >= 1; --k) {
    const int p = parent[k] < 0 ? 0 : parent[k];
    list[k] = list[p];
    list[p] = k;
  }
}

void RLC::GetCoSons_Hollow(const int* parent, std::vector<int>& list) const {
  rlc::AssignBulk(list, static_cast<size_t>(contourCount), -1);
  for (int k = contourCount - 1; k >= outerCount; --k) {
    const int q = parent[parent[k]];
    if (q >= 0) {
      const int g = parent[q];
      list[k] = list[g];
      list[g] = k;
    }
  }
  for (int k = contourCount - 1; k >= outerCount; --k) {
    if (list[parent[k]] < 0) list[parent[k]] = -2;
  }
}

void RLC::GetSelectCi(int* sel, const std::vector<int>& list, std::vector<int>& outputIndex) {
  const int n = selectedCount;
  for (int i = 0; i < n; ++i) {
    for (int h = list[sel[i]]; h >= 0; h = list[h]) {
      outputIndex[h] = selectedCount;
      sel[selectedCount++] = h;
    }
  }
}

void RLC::BuildOIRelation(int* sel, const std::vector<int>& list, std::vector<int>& outputIndex) {
  const int n = selectedCount;
  int pos = n;
  for (int i = 0; i < n; ++i) {
    int h = list[sel[i]];
    if (h < 0) continue;
    const int first = pos;
    hierarchy[i][2] = pos;
    for (; h >= 0; h = list[h]) {
      hierarchy[pos] = cv::Vec4i(pos + 1, pos - 1, -1, i);
      sel[selectedCount++] = h;
      outputIndex[h] = pos;
      ++pos;
    }
    hierarchy[first][1] = -1;
    hierarchy[pos - 1][0] = -1;
  }
}

void RLC::BuildIORelation(const int* parent, const std::vector<int>& outputIndex, const int* sel, int nc) {
  const int nh = selectedCount - nc;
  if (nh == 0) {
    BuildIORelation_OutMost(nc);
    return;
  }
  std::vector<int> firstInside(static_cast<size_t>(nh), -1);
  int last = -1;
  for (int b = nc - 1; b >= 0; --b) {
    int p = parent[sel[b]];
    while (p >= 0 && outputIndex[p] == -1) p = parent[parent[p]];
    if (p < 0) {
      if (last >= 0) {
        hierarchy[b][0] = last;
        hierarchy[last][1] = b;
      }
      last = b;
    } else {
      const int q = outputIndex[p];
      int& head = firstInside[q - nc];
      if (head >= 0) {
        hierarchy[b][0] = head;
        hierarchy[head][1] = b;
      }
      hierarchy[b][3] = q;
      head = b;
    }
  }
  for (int q = 0; q < nh; ++q) {
    if (firstInside[q] >= 0) hierarchy[nc + q][2] = firstInside[q];
  }
}

void RLC::BuildIORelation_OutMost(int n) {
  for (int i = 0; i < n; ++i) {
    hierarchy[i][0] = i + 1;
    hierarchy[i][1] = i - 1;
  }
  if (n > 0) hierarchy[n - 1][0] = -1;
}
